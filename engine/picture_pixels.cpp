#include "engine/picture_pixels.h"

#include "engine/jpeg_region.h"
#include "engine/memory_budget.h"
#include "engine/picture_io.h"

#include <Magick++.h>

#include <algorithm>
#include <string_view>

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
    return static_cast<std::uint64_t>(columns) * rows;
}

PicturePixels exportPixels(Magick::Image& image)
{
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

} // namespace

PicturePixels decodeFitted(const std::string& path, MemoryBudget& budget)
{
    std::string bytes = readRegularFile(path);
    const PictureHeader header = readPictureHeader(bytes, path);
    const PreviewSize fitted = previewSize(header.columns, header.rows);
    // A JPEG is decoded at most at twice the fitted size each way.
    const std::uint64_t decoded = isJpeg(bytes) ? pixelCount(fitted.columns, fitted.rows) * 4
                                                : pixelCount(header.columns, header.rows);
    const MemoryBudget::Share share = budget.take(decoded * libraryBytesPerPixel + bytes.size());
    Magick::Image image;
    readPictureForPreview(image, path);
    const PreviewSize target = previewSize(image.baseColumns(), image.baseRows());
    if (image.columns() != target.columns || image.rows() != target.rows) {
        Magick::Geometry size(target.columns, target.rows);
        size.aspect(true);
        image.resize(size);
    }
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
            const MemoryBudget::Share share =
                budget.take(regionBytes + coefficients + layout->columns * 4 + bytes.size());
            if (std::optional<PicturePixels> pixels = decodeJpegRegion(bytes, region)) {
                return std::move(*pixels);
            }
        }
    }
    const PictureHeader header = readPictureHeader(bytes, path);
    const MemoryBudget::Share share =
        budget.take(pixelCount(header.columns, header.rows) * libraryBytesPerPixel + bytes.size());
    Magick::Image image;
    decodePicture(image, std::move(bytes), path);
    const std::size_t left = std::min(region.left, image.columns());
    const std::size_t top = std::min(region.top, image.rows());
    const std::size_t columns = std::min(region.columns, image.columns() - left);
    const std::size_t rows = std::min(region.rows, image.rows() - top);
    if (columns == 0 || rows == 0) {
        return {};
    }
    image.crop(
        Magick::Geometry(columns, rows, static_cast<ssize_t>(left), static_cast<ssize_t>(top)));
    image.page(Magick::Geometry(0, 0));
    return exportPixels(image);
}
