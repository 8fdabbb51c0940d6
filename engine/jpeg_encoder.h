#pragma once

#include "engine/jpeg_blocks.h"

#include <cstdint>
#include <string>

/// Pixel density a JFIF header states.
struct JpegDensity
{
    std::uint8_t unit = 0; ///< 0 none (aspect ratio only), 1 per inch, 2 per centimetre
    std::uint16_t x = 1;
    std::uint16_t y = 1;
};

/// A JPEG file of the samples at a quality of 1..100 (clamped): rate-distortion optimised
/// indices under quantisation tables of that quality, colour at half resolution where the
/// picture allows it, and the smallest of several scan scripts. Grey samples give a one-component
/// file. The same samples and quality always give the same bytes. Throws std::runtime_error when
/// the picture cannot be written (dimensions past 65,500).
std::string encodeJpegSamples(const JpegSamples& samples, int quality,
                              const JpegDensity& density = {});
