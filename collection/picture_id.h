#pragma once

#include <cstdint>

/// Names one listed picture from the moment it is added until it is removed, whatever happens to
/// the pictures around it; never reused within a window's life. 0 names no picture.
using PictureId = std::uint64_t;
