#pragma once

#include <cstddef>

struct LodePNGCompressSettings;
struct LodePNGDecompressSettings;

/// The libdeflate level for the image data of a palette picture of pixelCount pixels.
int deflateLevelFor(std::size_t pixelCount);

/// Has LodePNG compress the image data of a palette picture of pixelCount pixels with libdeflate
/// at deflateLevelFor(), which writes smaller streams than LodePNG's own deflate.
void useDeflateFor(LodePNGCompressSettings& settings, std::size_t pixelCount);

/// Has LodePNG inflate image data with libdeflate, several times faster than its own inflate.
/// expectedSize, the size of the inflated data, must outlive the decoding.
void useInflateFor(LodePNGDecompressSettings& settings, const std::size_t* expectedSize);
