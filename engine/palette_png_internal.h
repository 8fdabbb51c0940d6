#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/palette_png.h"
#include "engine/picture_item.h"

namespace palette_png_internal {

/// Allocates the index buffer of the given size; nullptr when that is impossible.
using IndexAllocator = std::function<std::unique_ptr<unsigned char[]>(std::size_t)>;

/// encodePalettePng() with the index buffer taken from the given allocator.
int encodePalettePngWith(const RgbaPixels& pixels, int quality, std::string& png,
                         const IndexAllocator& allocateIndices);

/// quantizePixels() with the index buffer taken from the given allocator.
int quantizePixelsWith(const RgbaPixels& pixels, const std::string& outputPath, int quality,
                       PictureItem* snapshot, const IndexAllocator& allocateIndices);

} // namespace palette_png_internal
