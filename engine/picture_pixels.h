#pragma once

#include "engine/picture_io.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class MemoryBudget;

/// Decoded pixels, 8-bit RGBA, row after row without padding.
struct PicturePixels
{
    std::size_t columns = 0;
    std::size_t rows = 0;
    std::vector<std::uint8_t> rgba;

    bool empty() const { return columns == 0 || rows == 0; }
};

/// A rectangle of a picture's pixels.
struct PixelRegion
{
    std::size_t left = 0;
    std::size_t top = 0;
    std::size_t columns = 0;
    std::size_t rows = 0;
};

/// The picture at path upright (as its orientation tag says it shows) fitted into the box
/// (previewSize()), never enlarged: a picture that fits keeps its own pixels. A JPEG is decoded at
/// a reduced scale. The decoding starts once its memory fits the budget. Throws an exception
/// derived from std::exception when the picture cannot be read.
PicturePixels decodeFitted(const std::string& path, MemoryBudget& budget, FitBox box = {});

/// The region (of the upright picture) of the picture at path at full resolution, upright and
/// clipped to the picture. A JPEG decodes only the stored rows and columns the region needs; other
/// formats are decoded whole inside the image library and cropped there. Waits for the budget and
/// throws as decodeFitted() does.
PicturePixels decodeRegion(const std::string& path, PixelRegion region, MemoryBudget& budget);
