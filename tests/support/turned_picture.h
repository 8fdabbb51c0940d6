#pragma once

// A picture of four coloured quarters, stored turned or mirrored as an EXIF orientation says and
// tagged with it, so that every viewer shows it as the same upright reference: red top left,
// green top right, blue bottom left, yellow bottom right.

#include <cassert>

#include <Magick++.h>
#include <exiv2/exiv2.hpp>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace turned {

enum Corner
{
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight
};

/// The upright reference's colour at a corner, 8-bit RGB.
inline std::array<std::uint8_t, 3> colourAt(Corner corner)
{
    static constexpr std::array<std::array<std::uint8_t, 3>, 4> colours{
        {{220, 30, 30}, {30, 200, 40}, {30, 40, 220}, {240, 220, 30}}};
    return colours[corner];
}

/// Which corner of the upright picture each stored corner (top left, top right, bottom left,
/// bottom right) shows at. EXIF names, per orientation, the sides the stored first row and first
/// column show at: 1 top/left, 2 top/right, 3 bottom/right, 4 bottom/left, 5 left/top, 6 right/top,
/// 7 right/bottom, 8 left/bottom.
inline std::array<Corner, 4> storedCorners(int orientation)
{
    switch (orientation) {
    case 2:
        return {TopRight, TopLeft, BottomRight, BottomLeft};
    case 3:
        return {BottomRight, BottomLeft, TopRight, TopLeft};
    case 4:
        return {BottomLeft, BottomRight, TopLeft, TopRight};
    case 5:
        return {TopLeft, BottomLeft, TopRight, BottomRight};
    case 6:
        return {TopRight, BottomRight, TopLeft, BottomLeft};
    case 7:
        return {BottomRight, TopRight, BottomLeft, TopLeft};
    case 8:
        return {BottomLeft, TopLeft, BottomRight, TopRight};
    default:
        return {TopLeft, TopRight, BottomLeft, BottomRight};
    }
}

/// Writes to path (a ".jpg" or ".png" name) the picture that shows upright as columns x rows,
/// stored as orientation says and tagged with it.
inline void writeTurnedPicture(const std::string& path, int orientation, std::size_t columns,
                               std::size_t rows)
{
    const bool swapped = orientation >= 5 && orientation <= 8;
    const std::size_t storedColumns = swapped ? rows : columns;
    const std::size_t storedRows = swapped ? columns : rows;
    const std::array<Corner, 4> corners = storedCorners(orientation);
    std::vector<std::uint8_t> rgb(storedColumns * storedRows * 3);
    for (std::size_t y = 0; y < storedRows; ++y) {
        for (std::size_t x = 0; x < storedColumns; ++x) {
            const std::size_t quarter =
                (y < storedRows / 2 ? 0 : 2) + (x < storedColumns / 2 ? 0 : 1);
            const auto colour = colourAt(corners[quarter]);
            std::copy(colour.begin(), colour.end(), &rgb[(y * storedColumns + x) * 3]);
        }
    }
    Magick::Image image(storedColumns, storedRows, "RGB", Magick::CharPixel, rgb.data());
    const bool png = path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0;
    image.magick(png ? "PNG" : "JPEG");
    image.quality(95);
    Magick::Blob blob;
    image.write(&blob);
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(static_cast<const char*>(blob.data()),
                   static_cast<std::streamsize>(blob.length()));
    }
    Exiv2::Image::AutoPtr tagged = Exiv2::ImageFactory::open(path);
    tagged->readMetadata();
    tagged->exifData()["Exif.Image.Orientation"] = static_cast<std::uint16_t>(orientation);
    tagged->writeMetadata();
}

} // namespace turned
