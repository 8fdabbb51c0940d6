#include "engine/png_colour_space.h"

#include "engine/png_chunks.h"

#include <Magick++.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct ProfileCloser
{
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct TransformDeleter
{
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
struct CurveDeleter
{
    void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;
using Transform = std::unique_ptr<void, TransformDeleter>;
using Curve = std::unique_ptr<cmsToneCurve, CurveDeleter>;

// Rows transformed at a time, so the 16-bit copy of a large picture never exists all at once.
constexpr std::size_t bandRows = 64;

// The gamma of sRGB as PNG's gAMA chunk states it (1 / 2.2).
constexpr double displayGamma = 1.0 / 2.2;

double chunkNumber(const std::string& data, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<unsigned char>(data[at + i]);
    }
    return value / 100000.0;
}

struct StatedColours
{
    std::optional<double> gamma;                         ///< gAMA: the encoding exponent
    std::optional<std::array<double, 8>> chromaticities; ///< cHRM: white, red, green, blue x, y
};

// What the PNG states of its colours; nothing when an sRGB or iCCP chunk says it all.
std::optional<StatedColours> statedColours(const std::string& pngBytes)
{
    const std::vector<PngChunk> chunks = readPngChunks(pngBytes, [](const std::string& type) {
        return type == "gAMA" || type == "cHRM" || type == "sRGB" || type == "iCCP";
    });
    StatedColours stated;
    for (const PngChunk& chunk : chunks) {
        if (chunk.type == "sRGB" || chunk.type == "iCCP") {
            return std::nullopt;
        }
        if (chunk.type == "gAMA" && chunk.data.size() == 4 && chunkNumber(chunk.data, 0) > 0) {
            stated.gamma = chunkNumber(chunk.data, 0);
        }
        if (chunk.type == "cHRM" && chunk.data.size() == 32) {
            std::array<double, 8> values{};
            for (std::size_t i = 0; i < values.size(); ++i) {
                values[i] = chunkNumber(chunk.data, i * 4);
            }
            stated.chromaticities = values;
        }
    }
    if (!stated.chromaticities &&
        (!stated.gamma || std::abs(*stated.gamma / displayGamma - 1.0) <= 0.01)) {
        return std::nullopt; // sRGB's primaries at the display gamma: nothing to convert
    }
    return stated;
}

Profile sourceProfile(const StatedColours& stated)
{
    // sRGB's white point and primaries unless the file states its own.
    const std::array<double, 8> chromaticities = stated.chromaticities.value_or(
        std::array<double, 8>{0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06});
    const cmsCIExyY white{chromaticities[0], chromaticities[1], 1.0};
    const cmsCIExyYTRIPLE primaries{{chromaticities[2], chromaticities[3], 1.0},
                                    {chromaticities[4], chromaticities[5], 1.0},
                                    {chromaticities[6], chromaticities[7], 1.0}};
    // The samples were encoded with the stated exponent; decoding raises them to its inverse.
    // Without gAMA, the samples are taken as sRGB's.
    const double srgbCurve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    const Curve curve(stated.gamma ? cmsBuildGamma(nullptr, 1.0 / *stated.gamma)
                                   : cmsBuildParametricToneCurve(nullptr, 4, srgbCurve));
    if (!curve) {
        return nullptr;
    }
    cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
    return Profile(cmsCreateRGBProfile(&white, &primaries, curves));
}

} // namespace

bool convertPngColoursToSrgb(Magick::Image& image, const std::string& pngBytes)
{
    if (!isPngData(pngBytes)) {
        return false;
    }
    const Magick::ColorspaceType space = image.colorSpace();
    if (space != Magick::sRGBColorspace && space != Magick::RGBColorspace) {
        return false;
    }
    const std::optional<StatedColours> stated = statedColours(pngBytes);
    if (!stated) {
        return false;
    }
    const Profile source = sourceProfile(*stated);
    const Profile srgb(cmsCreate_sRGBProfile());
    if (!source || !srgb) {
        return false;
    }
    const bool alpha = image.matte();
    const cmsUInt32Number format = alpha ? TYPE_RGBA_16 : TYPE_RGB_16;
    const Transform transform(cmsCreateTransform(source.get(), format, srgb.get(), format,
                                                 INTENT_RELATIVE_COLORIMETRIC,
                                                 alpha ? cmsFLAGS_COPY_ALPHA : 0));
    if (!transform) {
        return false;
    }
    const char* map = alpha ? "RGBA" : "RGB";
    const std::size_t channels = alpha ? 4 : 3;
    const std::size_t width = image.columns();
    const std::size_t height = image.rows();
    // Palette pictures get their pixels written one by one, like any other.
    image.classType(Magick::DirectClass);
    image.modifyImage();
    std::vector<std::uint16_t> band(width * std::min(height, bandRows) * channels);
    for (std::size_t row = 0; row < height; row += bandRows) {
        const std::size_t rows = std::min(bandRows, height - row);
        image.write(0, static_cast<ssize_t>(row), width, rows, map, Magick::ShortPixel,
                    band.data());
        cmsDoTransform(transform.get(), band.data(), band.data(),
                       static_cast<cmsUInt32Number>(width * rows));
        MagickCore::ImportImagePixels(image.image(), 0, static_cast<ssize_t>(row), width, rows, map,
                                      MagickCore::ShortPixel, band.data());
    }
    // The samples are sRGB now: nothing may convert them again.
    MagickCore::SetImageColorspace(image.image(), MagickCore::sRGBColorspace);
    image.image()->gamma = displayGamma;
    return true;
}
