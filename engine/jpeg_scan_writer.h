#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <cstdio>
#include <jpeglib.h>

/// What a written JPEG frame holds besides its coefficients, when it is not copied from a file
/// that was read.
struct JpegFrameLayout
{
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    int components = 3;   ///< 1 (grey) or 3 (YCbCr)
    int lumaSampling = 1; ///< 2: colour at half resolution each way
    std::array<std::array<std::uint16_t, 64>, 2> quantTables{}; ///< luma, colour; natural order
    std::uint8_t densityUnit = 0; ///< JFIF: 0 none (aspect only), 1 per inch, 2 per centimetre
    std::uint16_t xDensity = 1;
    std::uint16_t yDensity = 1;
};

/// Coefficient arrays to write, and where the frame's parameters come from: a file that was read
/// (its markers are kept too), or a layout.
struct JpegCoefficientSet
{
    jvirt_barray_ptr* arrays = nullptr;
    j_decompress_ptr source = nullptr;
    const JpegFrameLayout* layout = nullptr;
};

/// The smallest of the files that code the coefficients with optimised Huffman tables in one
/// of several scan scripts (sequential, and progressive splits of the frequencies and bits).
/// Given a sample (a smaller frame drawn from the same coefficients), only the script that codes
/// the sample smallest is written in full. Throws std::runtime_error when
/// the library fails.
std::string writeSmallestJpeg(const JpegCoefficientSet& set,
                              const JpegCoefficientSet* sample = nullptr);
