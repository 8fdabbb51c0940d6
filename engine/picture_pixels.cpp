/*
 * Decodes a picture through the image library, or for JPEG regions through a direct decoder, into
 * upright 8-bit RGBA pixels. Both entry points read the file and its dimensions first, reserve an
 * estimate of the memory from the shared budget, and only then decode. decodeRegion() tries the
 * JPEG route and otherwise falls back to decoding the whole picture, cropping it and turning it.
 * Regions are clipped in upright coordinates and then mapped to stored ones.
 */
#include "engine/picture_pixels.h"

#include "engine/jpeg_region.h"
#include "engine/memory_budget.h"
#include "engine/picture_io.h"
#include "engine/upright.h"

#include <Magick++.h>

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

// The image library keeps 16-bit RGBA (8 bytes) a pixel, and a resize or crop makes one copy.
constexpr std::uint64_t libraryBytesPerPixel = 16;
// A progressive JPEG holds two bytes per coefficient for up to three full-size components.
constexpr std::uint64_t coefficientBytesPerPixel = 6;

bool isJpeg(const std::string& bytes)
{
    return std::string_view(bytes).starts_with(std::string_view("\xff\xd8\xff", 3));
}

std::uint64_t pixelCount(std::size_t columns, std::size_t rows)
{
    // Widened before multiplying, so the product is 64-bit even where std::size_t is narrower.
    return static_cast<std::uint64_t>(columns) * rows;
}

PicturePixels exportPixels(Magick::Image& image)
{
    // The export below asks for RGBA samples, so CMYK ones are converted first.
    if (image.colorSpace() == Magick::CMYKColorspace) {
        image.colorSpace(Magick::sRGBColorspace);
    }
    PicturePixels pixels;
    pixels.columns = image.columns();
    pixels.rows = image.rows();
    pixels.rgba.resize(pixels.columns * pixels.rows * 4);
    image.write(0, 0, pixels.columns, pixels.rows, "RGBA", Magick::CharPixel, pixels.rgba.data());
    return pixels;
}

// The region clipped to a picture of columns x rows.
PixelRegion clipped(PixelRegion region, std::size_t columns, std::size_t rows)
{
    // The corner is clamped before the sizes, so the subtractions cannot wrap. In 1000 columns,
    // left 900 with 300 columns keeps 100; left 1200 becomes 1000 with none.
    region.left = std::min(region.left, columns);
    region.top = std::min(region.top, rows);
    region.columns = std::min(region.columns, columns - region.left);
    region.rows = std::min(region.rows, rows - region.top);
    return region;
}

} // namespace

PicturePixels decodeFitted(const std::string& path, MemoryBudget& budget, FitBox box)
{
    std::string bytes = readRegularFile(path);
    const PictureHeader header = readPictureHeader(bytes, path);
    // Either way round: the orientation may not be known before the picture is read.
    const PreviewSize upright = previewSize(header.columns, header.rows, box);
    const PreviewSize turned = previewSize(header.rows, header.columns, box);
    const std::uint64_t fitted = std::max(pixelCount(upright.columns, upright.rows),
                                          pixelCount(turned.columns, turned.rows));
    // A JPEG is decoded at most at twice the fitted size each way.
    const std::uint64_t decoded =
        isJpeg(bytes) ? fitted * 4 : pixelCount(header.columns, header.rows);
    // The share is declared before the image, so it is destroyed after the image's pixels. A JPEG
    // fitted to 1000 x 750 asks for 3,000,000 pixels, 48,000,000 bytes, plus the file's size.
    const MemoryBudget::Share share = budget.take(decoded * libraryBytesPerPixel + bytes.size());
    Magick::Image image;
    readPictureForPreview(image, path, box);
    fitUpright(image, box);
    return exportPixels(image);
}

PicturePixels decodeRegion(const std::string& path, PixelRegion region, MemoryBudget& budget)
{
    std::string bytes = readRegularFile(path);
    const std::uint64_t regionBytes = pixelCount(region.columns, region.rows) * 4;
    if (isJpeg(bytes)) {
        if (const std::optional<JpegLayout> layout = readJpegLayout(bytes)) {
            const std::uint64_t coefficients =
                layout->progressive
                    ? pixelCount(layout->columns, layout->rows) * coefficientBytesPerPixel
                    : 0;
            // A 6000 x 4000 progressive JPEG adds 144,000,000 bytes for coefficients; other JPEGs
            // add none.
            const MemoryBudget::Share share =
                budget.take(regionBytes + coefficients + layout->columns * 4 + bytes.size());
            // The region is in upright coordinates, so where the orientation swaps sides a 6000 x
            // 4000 file is clipped as 4000 x 6000.
            const bool swapped = swapsSides(layout->orientation);
            const PixelRegion shown = clipped(region, swapped ? layout->rows : layout->columns,
                                              swapped ? layout->columns : layout->rows);
            if (shown.columns == 0 || shown.rows == 0) {
                return {};
            }
            const PixelRegion stored =
                storedRegion(shown, layout->orientation, layout->columns, layout->rows);
            if (std::optional<PicturePixels> pixels = decodeJpegRegion(bytes, stored)) {
                return turnedUpright(std::move(*pixels), layout->orientation);
            }
        }
    }
    const PictureHeader header = readPictureHeader(bytes, path);
    // The JPEG route's share ended with its block, so a fallback never waits here while holding
    // one. The size of bytes is taken before they are moved away below.
    const MemoryBudget::Share share =
        budget.take(pixelCount(header.columns, header.rows) * libraryBytesPerPixel + bytes.size());
    Magick::Image image;
    decodePicture(image, std::move(bytes), path);
    // The whole picture is read, so its orientation is known even where its header does not say it.
    const int orientation = orientationOf(image);
    const bool swapped = swapsSides(orientation);
    const PixelRegion shown = clipped(region, swapped ? image.rows() : image.columns(),
                                      swapped ? image.columns() : image.rows());
    if (shown.columns == 0 || shown.rows == 0) {
        return {};
    }
    const PixelRegion stored = storedRegion(shown, orientation, image.columns(), image.rows());
    image.crop(Magick::Geometry(stored.columns, stored.rows, static_cast<ssize_t>(stored.left),
                                static_cast<ssize_t>(stored.top)));
    // A crop leaves its offset and the old canvas in the page; clearing them makes the cropped
    // part stand alone before it is turned.
    image.page(Magick::Geometry(0, 0));
    turnUpright(image);
    return exportPixels(image);
}
