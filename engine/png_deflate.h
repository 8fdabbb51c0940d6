#pragma once

#include <cstddef>

struct LodePNGCompressSettings;
struct LodePNGDecompressSettings;

/// How hard the image data of a PNG is deflated.
struct DeflateEffort
{
    int level = 6;            ///< libdeflate's level, 1 to 12; used when zopfliIterations is 0
    int zopfliIterations = 0; ///< above 0, zopfli with that many iterations instead
};

/// Has LodePNG compress image data with libdeflate or zopfli at the effort, both of which write
/// smaller streams than LodePNG's own deflate. effort must outlive the encoding.
void useDeflate(LodePNGCompressSettings& settings, const DeflateEffort& effort);

/// Has LodePNG inflate image data with libdeflate, several times faster than its own inflate.
/// expectedSize, the size of the inflated data, must outlive the decoding.
void useInflateFor(LodePNGDecompressSettings& settings, const std::size_t* expectedSize);
