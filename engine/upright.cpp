#include "engine/upright.h"

#include <Magick++.h>

#include <algorithm>
#include <cstring>

namespace {

struct Point
{
    std::size_t x;
    std::size_t y;
};

// The stored pixel that shows at (x, y) of the upright picture; the stored pixels are columns x
// rows. The EXIF orientation names the sides the stored first row and first column show at.
Point storedPoint(std::size_t x, std::size_t y, int orientation, std::size_t columns,
                  std::size_t rows)
{
    switch (orientation) {
    case 2: // first row at the top, first column at the right
        return {columns - 1 - x, y};
    case 3: // bottom, right
        return {columns - 1 - x, rows - 1 - y};
    case 4: // bottom, left
        return {x, rows - 1 - y};
    case 5: // left, top
        return {y, x};
    case 6: // right, top
        return {y, rows - 1 - x};
    case 7: // right, bottom
        return {columns - 1 - y, rows - 1 - x};
    case 8: // left, bottom
        return {columns - 1 - y, x};
    default:
        return {x, y};
    }
}

} // namespace

bool swapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

int orientationOf(const Magick::Image& image)
{
    return static_cast<int>(image.orientation());
}

void turnUpright(Magick::Image& image)
{
    const int orientation = orientationOf(image);
    if (orientation >= 2 && orientation <= 8) {
        image.autoOrient();
    }
}

void fitUpright(Magick::Image& image, FitBox box)
{
    const bool swapped = swapsSides(orientationOf(image));
    const std::size_t columns = image.baseColumns();
    const std::size_t rows = image.baseRows();
    const PreviewSize shown =
        swapped ? previewSize(rows, columns, box) : previewSize(columns, rows, box);
    const std::size_t targetColumns = swapped ? shown.rows : shown.columns;
    const std::size_t targetRows = swapped ? shown.columns : shown.rows;
    if (image.columns() != targetColumns || image.rows() != targetRows) {
        // The size already keeps the aspect ratio; exact, so the library does not round it again.
        Magick::Geometry size(targetColumns, targetRows);
        size.aspect(true);
        image.resize(size);
    }
    // Turned after the resize, on the few pixels left.
    turnUpright(image);
}

PixelRegion storedRegion(const PixelRegion& shown, int orientation, std::size_t storedColumns,
                         std::size_t storedRows)
{
    if (shown.columns == 0 || shown.rows == 0) {
        return {};
    }
    const Point a = storedPoint(shown.left, shown.top, orientation, storedColumns, storedRows);
    const Point b = storedPoint(shown.left + shown.columns - 1, shown.top + shown.rows - 1,
                                orientation, storedColumns, storedRows);
    const std::size_t left = std::min(a.x, b.x);
    const std::size_t top = std::min(a.y, b.y);
    return {left, top, std::max(a.x, b.x) - left + 1, std::max(a.y, b.y) - top + 1};
}

PicturePixels turnedUpright(PicturePixels stored, int orientation)
{
    if (orientation < 2 || orientation > 8 || stored.empty()) {
        return stored;
    }
    PicturePixels shown;
    shown.columns = swapsSides(orientation) ? stored.rows : stored.columns;
    shown.rows = swapsSides(orientation) ? stored.columns : stored.rows;
    shown.rgba.resize(stored.rgba.size());
    for (std::size_t y = 0; y < shown.rows; ++y) {
        for (std::size_t x = 0; x < shown.columns; ++x) {
            const Point from = storedPoint(x, y, orientation, stored.columns, stored.rows);
            std::memcpy(&shown.rgba[(y * shown.columns + x) * 4],
                        &stored.rgba[(from.y * stored.columns + from.x) * 4], 4);
        }
    }
    return shown;
}
