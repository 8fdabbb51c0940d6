#pragma once

#include <string>

/// The JPEG in jpegBytes re-coded without decoding its pixels: the same quantised coefficients
/// with optimised Huffman tables in progressive scans, every marker kept. Throws
/// std::runtime_error when the data is no readable JPEG.
std::string recodeJpegLosslessly(const std::string& jpegBytes);
