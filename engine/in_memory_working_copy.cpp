#include "engine/in_memory_working_copy.h"

#include "engine/image_ops.h"
#include "engine/palette_png.h"
#include "engine/picture_io.h"
#include "engine/png_colour_space.h"
#include "engine/similarity.h"

#include <Magick++.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Rows exported at a time from a deep picture, so the 16-bit samples never exist all at once.
constexpr std::size_t deepBandRows = 64;

// A PNG written from a picture deeper than 8 bits keeps 16-bit samples, of which the palette
// path's decoder keeps the high byte; an 8-bit PNG holds the samples the library rounds to 8 bits.
void exportRgba(Magick::Image& image, unsigned char* out)
{
    const std::size_t width = image.columns();
    const std::size_t height = image.rows();
    if (image.depth() <= 8) {
        image.write(0, 0, width, height, "RGBA", Magick::CharPixel, out);
        return;
    }
    std::vector<std::uint16_t> band(width * std::min(height, deepBandRows) * 4);
    for (std::size_t row = 0; row < height; row += deepBandRows) {
        const std::size_t rows = std::min(deepBandRows, height - row);
        image.write(0, static_cast<ssize_t>(row), width, rows, "RGBA", Magick::ShortPixel,
                    band.data());
        const std::size_t count = width * rows * 4;
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = static_cast<unsigned char>(band[i] >> 8);
        }
        out += count;
    }
}

} // namespace

InMemoryWorkingCopy::InMemoryWorkingCopy(const std::string& sourceBytes,
                                         const std::string& sourcePath, bool asPng, bool upright,
                                         bool comparing, const ResizeRule& resize)
    : m_sourceBytes(sourceBytes), m_sourcePath(sourcePath), m_asPng(asPng), m_upright(upright),
      m_comparing(comparing), m_resize(resize)
{
    source();
}

InMemoryWorkingCopy::~InMemoryWorkingCopy() = default;

const Magick::Image& InMemoryWorkingCopy::source()
{
    if (!m_source) {
        auto image = std::make_unique<Magick::Image>();
        decodeCompletePicture(*image, m_sourceBytes, m_sourcePath);
        if (!m_asPng) {
            convertPngColoursToSrgb(*image, m_sourceBytes);
        }
        if (m_upright) {
            image->autoOrient();
        }
        m_resized = resizeToRule(*image, m_resize);
        m_source = std::move(image);
    }
    return *m_source;
}

std::unique_ptr<Magick::Image> InMemoryWorkingCopy::sourcePicture()
{
    return std::make_unique<Magick::Image>(source());
}

const Plane& InMemoryWorkingCopy::comparisonPlane()
{
    if (!m_comparison) {
        Magick::Image image(source());
        m_comparison = std::make_unique<Plane>(comparisonLuma(image));
    }
    return *m_comparison;
}

const std::string& InMemoryWorkingCopy::workingBytes()
{
    if (!m_bytes) {
        m_bytes = workingCopyBytes(source(), m_asPng, m_sourcePath + " (working copy)");
    }
    return *m_bytes;
}

const Magick::Image& InMemoryWorkingCopy::decoded()
{
    if (!m_decoded) {
        if (!m_asPng) {
            // The JPEG encoders start from the pixels the working copy was made of: its own
            // lossy generation would only add noise to encode, and its bytes are wanted only
            // when nothing made is smaller than the source.
            m_decoded = std::make_unique<Magick::Image>(jpegWorkingPixels(source()));
            return *m_decoded;
        }
        auto image = std::make_unique<Magick::Image>();
        decodePicture(*image, workingBytes(), m_sourcePath + " (working copy).png");
        m_decoded = std::move(image);
    }
    return *m_decoded;
}

bool InMemoryWorkingCopy::sourcePixels(RgbaPixels& pixels)
{
    // Other colour spaces (CMYK above all) are converted when written as PNG.
    Magick::Image image(source());
    const Magick::ColorspaceType space = image.colorSpace();
    if (space != Magick::sRGBColorspace && space != Magick::GRAYColorspace) {
        return false;
    }
    const std::size_t width = image.columns();
    const std::size_t height = image.rows();
    constexpr std::size_t most = std::numeric_limits<unsigned>::max();
    if (width > most || height > most ||
        width > std::numeric_limits<std::size_t>::max() / 4 / height) {
        return false;
    }
    pixels.samples.reset(static_cast<unsigned char*>(std::malloc(width * height * 4)));
    if (!pixels.samples) {
        return false;
    }
    try {
        exportRgba(image, pixels.samples.get());
    } catch (const std::exception&) {
        pixels.samples.reset();
        return false;
    }
    pixels.width = static_cast<unsigned>(width);
    pixels.height = static_cast<unsigned>(height);
    return true;
}

int InMemoryWorkingCopy::quantize(int quality, std::string& png)
{
    RgbaPixels pixels;
    if (sourcePixels(pixels)) {
        if (m_comparing && !m_comparison) {
            m_comparison = std::make_unique<Plane>(comparisonLuma(pixels));
        }
        // Quantizing takes the most memory; the source can be decoded again if still wanted.
        if (!m_keepDecoded) {
            m_source.reset();
        }
    } else if (!decodePngPixels(workingBytes(), pixels)) {
        return -1;
    }
    return encodePalettePng(pixels, quality, png);
}

std::string InMemoryWorkingCopy::encode(const std::string& format, int quality)
{
    return encodeImageBytes(decoded(), format, quality, m_sourcePath + " (working copy)");
}

std::optional<std::string> InMemoryWorkingCopy::convert(const std::string& format, int quality)
{
    std::optional<std::string> converted;
    try {
        converted = encode(format, quality);
    } catch (const std::exception&) {
    }
    // The second pass goes on from the converted bytes, so the pixels would only take memory
    // meanwhile; should they be wanted again, they are decoded again.
    if (!m_keepDecoded) {
        m_decoded.reset();
    }
    return converted;
}

std::string InMemoryWorkingCopy::bytes()
{
    return workingBytes();
}
