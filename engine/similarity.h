#pragma once

#include "engine/plane.h"

#include <cstddef>
#include <string>

namespace Magick {
class Image;
}

struct RgbaPixels;

/// The channels of full-range BT.601 YCbCr, as JPEG stores them.
enum class YccChannel
{
    Luma,
    BlueDifference,
    RedDifference
};

/// Mean structural similarity (SSIM) of two planes of the same size: a Gaussian window of 11 x 11
/// (sigma 1.5) over every position where it fits whole, K1 0.01, K2 0.03, range 255. A plane too
/// small for the window in either direction is compared as one window with equal weights. 1 means
/// identical. Throws std::invalid_argument when the sizes differ or a plane is empty.
double structuralSimilarity(const Plane& a, const Plane& b);

/// structuralSimilarity() over the windows at every step-th column and row only. Throws as it
/// does.
double sampledSimilarity(const Plane& a, const Plane& b, std::size_t step);

/// The step at which the similarity figure samples the windows of a columns x rows picture: 1
/// for small pictures.
std::size_t figureSamplingStep(std::size_t columns, std::size_t rows);

/// Turns a decoded picture the way it is shown (upright), lays any transparency on white as a JPEG
/// output does, and brings it to sRGB, so two versions of a picture compare pixel for pixel.
void prepareForComparison(Magick::Image& image);

/// prepareForComparison() without turning: for two pictures stored the same way round.
void flattenForComparison(Magick::Image& image);

/// The luma of a picture flattened with flattenForComparison(), as stored (not turned). Changes
/// image.
Plane comparisonLuma(Magick::Image& image);

/// comparisonLuma() of 8-bit RGBA pixels.
Plane comparisonLuma(const RgbaPixels& pixels);

/// comparisonLuma() of the picture file held in bytes; name only names them for the reading. A
/// JPEG's luma is taken straight from its stored brightness, without decoding its colour, and a
/// PNG's from its 8-bit samples; the SSIM stays within 0.005 of that of the picture decoded by
/// the image library (0.002 at the lowest JPEG qualities; bench/README.md).
Plane comparisonLuma(const std::string& bytes, const std::string& name);

/// One channel of a picture prepared with prepareForComparison().
Plane yccPlane(Magick::Image& image, YccChannel channel);

/// The luma plane of a picture file, read as the program reads pictures and prepared with
/// prepareForComparison().
Plane lumaOfPicture(const std::string& path);

/// The luma SSIM between two picture files, read as the program reads pictures. Throws with the
/// reason when either cannot be read or their sizes differ.
double lumaSimilarity(const std::string& sourcePath, const std::string& resultPath);
