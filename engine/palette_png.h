#pragma once

#include <string>

#include "engine/picture_item.h"

/// Reduces a PNG to an 8-bit palette with full dithering and writes it as an indexed PNG.
/// Returns 1 when written (the snapshot's compressedSize, if given, is set), 0 when the quality
/// cannot be reached, encoding fails or the output cannot be written (one line on stderr), and
/// -1 when the input cannot be read or decoded as PNG. Paths are UTF-8.
int quantizePng(const std::string& inputPath, const std::string& outputPath, int quality,
                PictureItem* snapshot);
