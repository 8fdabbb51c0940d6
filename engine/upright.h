#pragma once

#include "engine/picture_io.h"
#include "engine/picture_pixels.h"

#include <cstddef>

namespace Magick {
class Image;
}

// A picture shows as every viewer shows it: upright, as its orientation tag (the EXIF values 1 to
// 8) says its stored pixels are turned or mirrored. Any other value counts as upright.

/// True when the picture shows with its sides swapped (orientations 5 to 8).
bool swapsSides(int orientation);

/// The orientation the image library read with the picture (0 when it found none).
int orientationOf(const Magick::Image& image);

/// Turns the image's pixels upright; afterwards they are stored as they show.
void turnUpright(Magick::Image& image);

/// Resizes the image, read with its stored orientation, so that upright it has its previewSize()
/// in the box (never enlarged), and turns it upright. Its base columns and rows are the picture's
/// stored size (a JPEG may have been decoded below it).
void fitUpright(Magick::Image& image, FitBox box = {});

/// The rectangle of a picture's stored pixels (storedColumns x storedRows) that shows as shown, a
/// rectangle of the upright picture already clipped to it.
PixelRegion storedRegion(const PixelRegion& shown, int orientation, std::size_t storedColumns,
                         std::size_t storedRows);

/// Pixels read from a picture with the given orientation, turned upright.
PicturePixels turnedUpright(PicturePixels stored, int orientation);
