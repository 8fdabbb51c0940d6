#pragma once

#include <cstddef>

namespace Magick {
class Image;
}

/// How big outputs are made. Never larger than the source: a rule the source already meets leaves
/// it alone.
enum class ResizeMode
{
    Keep,      ///< the source's own size
    LongEdge,  ///< the longer edge at most value pixels
    MaxWidth,  ///< the width at most value pixels
    MaxHeight, ///< the height at most value pixels
    Percent    ///< value percent of the source's size
};

struct ResizeRule
{
    ResizeMode mode = ResizeMode::Keep;
    int value = 0;

    bool operator==(const ResizeRule&) const = default;
};

/// Columns and rows of a picture.
struct PixelSize
{
    std::size_t columns = 0;
    std::size_t rows = 0;

    bool operator==(const PixelSize&) const = default;
};

/// The size the rule gives a picture stored at size. turned tells that the stored pixels are
/// turned a quarter from how the picture is seen, so the rule's width applies to the stored rows.
/// Never larger than size, and never a zero edge.
PixelSize fittedSize(PixelSize size, const ResizeRule& rule, bool turned = false);

/// Resizes the picture as the rule says, with a Lanczos filter, in linear light for RGB pictures;
/// the rule's edges apply to the picture as its orientation shows it. False when it kept its size.
bool resizeToRule(Magick::Image& image, const ResizeRule& rule);
