#pragma once

#include <cstddef>
#include <string_view>

/// The number of frames of an animated GIF or WebP held in bytes, counted by walking the file's
/// blocks without decoding any picture data; 1 for a still picture, any other format, or data
/// that does not parse. A file cut short counts the frames that start before its end.
std::size_t animationFrames(std::string_view bytes);
