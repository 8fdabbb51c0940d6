#pragma once

#include <string>

/// The JPEG coded again without decoding its coefficients: optimised Huffman tables and the
/// smallest of several scan scripts, every application segment and comment kept. Decodes to
/// exactly the source's pixels. Throws std::runtime_error when the bytes are not a whole,
/// undamaged JPEG.
std::string recodeJpegLosslessly(const std::string& jpegBytes);
