/*
 * Scales a decoded picture down and prepares, in the constructor, all that later calls read. The
 * encoded bytes feed bytes() and quantize(), while encode() and convert() start from the decoded
 * pixels. The comparison plane comes from the scaled picture, so it carries no loss from the
 * working copy.
 */
#include "engine/scaled_working_copy.h"

#include "engine/image_ops.h"
#include "engine/palette_png.h"
#include "engine/picture_io.h"
#include "engine/similarity.h"

#include <Magick++.h>

#include <algorithm>

ScaledSize scaledSize(std::size_t columns, std::size_t rows, double factor)
{
    // Rounded down, so every step down makes the picture smaller.
    const auto scaled = [factor](std::size_t length) {
        // The cast truncates: 5 at factor 0.5 gives 2, and 1 gives 0, which max() lifts to 1.
        return std::max<std::size_t>(1, static_cast<std::size_t>(length * factor));
    };
    // min() keeps a zero length at zero, despite the lift to 1, and stops a factor above 1 from
    // enlarging.
    return {std::min(columns, scaled(columns)), std::min(rows, scaled(rows))};
}

ScaledWorkingCopy::ScaledWorkingCopy(const Magick::Image& source, ScaledSize size, bool asPng,
                                     const std::string& name)
    : m_asPng(asPng), m_name(name + " (smaller)")
{
    m_scaled = std::make_unique<Magick::Image>(source);
    Magick::Image& scaled = *m_scaled;
    scaled.filterType(Magick::LanczosFilter);
    Magick::Geometry geometry(size.columns, size.rows);
    // Takes both lengths exactly as given; they were rounded separately, so keeping the
    // proportions could miss one of them.
    geometry.aspect(true);
    scaled.resize(geometry);
    m_bytes = workingCopyBytes(scaled, m_asPng, m_name);
    if (m_asPng) {
        m_decoded = std::make_unique<Magick::Image>();
        decodePicture(*m_decoded, m_bytes, m_name + ".png");
    } else {
        // As for the full-size picture, the JPEG encoders skip the working copy's lossy step.
        m_decoded = std::make_unique<Magick::Image>(jpegWorkingPixels(scaled));
    }
    // Outputs are compared with the scaled picture itself, not with its lossy working copy.
    m_comparison = std::make_unique<Plane>(comparisonLuma(scaled));
}

ScaledWorkingCopy::~ScaledWorkingCopy() = default;

int ScaledWorkingCopy::quantize(int quality, std::string& png)
{
    RgbaPixels pixels;
    // On -1 png is left untouched.
    if (!decodePngPixels(m_bytes, pixels)) {
        return -1;
    }
    return encodePalettePng(pixels, quality, png);
}

std::string ScaledWorkingCopy::encode(const std::string& format, int quality)
{
    return encodeImageBytes(*m_decoded, format, quality, m_name);
}

std::optional<std::string> ScaledWorkingCopy::convert(const std::string& format, int quality)
{
    // Same result as encode(), but a failure becomes nullopt instead of reaching the caller.
    try {
        return encode(format, quality);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string ScaledWorkingCopy::bytes()
{
    return m_bytes;
}

const Plane& ScaledWorkingCopy::comparisonPlane() const
{
    return *m_comparison;
}
