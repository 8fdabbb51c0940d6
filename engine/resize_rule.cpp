/*
 * Works out a picture's size under a rule and resizes it to that. fittedSize() is pure arithmetic:
 * for a turned picture it swaps the edges, applies the rule to the size as seen and swaps back.
 * resizeToRule() feeds it the stored size and orientation, and touches the pixels only when the
 * answer differs.
 */
#include "engine/resize_rule.h"

#include <Magick++.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Rounds to the nearest pixel but never to 0: an edge of 1 at factor 0.02 stays 1.
std::size_t scaled(std::size_t edge, double factor)
{
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(edge * factor)));
}

// Orientations 5 to 8 store the picture turned a quarter: its seen width is the stored height.
bool storedTurned(const Magick::Image& image)
{
    switch (image.orientation()) {
    case MagickCore::LeftTopOrientation:
    case MagickCore::RightTopOrientation:
    case MagickCore::RightBottomOrientation:
    case MagickCore::LeftBottomOrientation:
        return true;
    default:
        return false;
    }
}

} // namespace

PixelSize fittedSize(PixelSize size, const ResizeRule& rule, bool turned)
{
    // Zero edges would be divided by below, and a negative value would turn into a huge limit when
    // cast to std::size_t.
    if (size.columns == 0 || size.rows == 0 || rule.mode == ResizeMode::Keep || rule.value <= 0) {
        return size;
    }
    PixelSize seen = turned ? PixelSize{size.rows, size.columns} : size;
    const auto limit = static_cast<std::size_t>(rule.value);
    PixelSize fitted = seen;
    // The limited edge gets exactly the limit; the other follows the aspect ratio.
    const auto limitColumns = [&] {
        // 4000 x 3000 with a limit of 1000 has the factor 0.25 and becomes 1000 x 750.
        fitted = {limit, scaled(seen.rows, static_cast<double>(limit) / seen.columns)};
    };
    const auto limitRows = [&] {
        fitted = {scaled(seen.columns, static_cast<double>(limit) / seen.rows), limit};
    };
    switch (rule.mode) {
    case ResizeMode::LongEdge:
        if (std::max(seen.columns, seen.rows) > limit) {
            seen.columns >= seen.rows ? limitColumns() : limitRows();
        }
        break;
    case ResizeMode::MaxWidth:
        if (seen.columns > limit) {
            limitColumns();
        }
        break;
    case ResizeMode::MaxHeight:
        if (seen.rows > limit) {
            limitRows();
        }
        break;
    case ResizeMode::Percent:
        if (rule.value < 100) {
            fitted = {scaled(seen.columns, rule.value / 100.0),
                      scaled(seen.rows, rule.value / 100.0)};
        }
        break;
    case ResizeMode::Keep:
        break;
    }
    // Stored 3000 x 4000 and turned, a picture is seen as 4000 x 3000; a MaxWidth of 1000 fits
    // that to 1000 x 750, stored as 750 x 1000.
    return turned ? PixelSize{fitted.rows, fitted.columns} : fitted;
}

bool resizeToRule(Magick::Image& image, const ResizeRule& rule)
{
    const PixelSize size{image.columns(), image.rows()};
    const PixelSize fitted = fittedSize(size, rule, storedTurned(image));
    if (fitted == size) {
        return false;
    }
    // Averaging gamma-encoded samples darkens fine light detail; linear light keeps its
    // brightness. Other colour spaces (grey, CMYK) are resized as stored.
    const bool linear = image.colorSpace() == Magick::sRGBColorspace;
    // The choice is held in linear because colorSpace() answers differently after this conversion,
    // and the way back below depends on it.
    if (linear) {
        image.colorSpace(Magick::RGBColorspace);
    }
    image.filterType(Magick::LanczosFilter);
    Magick::Geometry box(fitted.columns, fitted.rows);
    // Makes the box exact. Otherwise ImageMagick would fit the picture inside it by its own aspect
    // calculation, which may round differently from fittedSize().
    box.aspect(true);
    image.resize(box);
    if (linear) {
        image.colorSpace(Magick::sRGBColorspace);
    }
    return true;
}
