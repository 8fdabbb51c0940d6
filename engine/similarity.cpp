#include "engine/similarity.h"

#include "engine/jpeg_region.h"
#include "engine/palette_png.h"
#include "engine/picture_io.h"
#include "engine/png_chunks.h"
#include "engine/png_luma.h"

#include <Magick++.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace {

constexpr std::size_t radius = 5;
constexpr std::size_t windowSize = 2 * radius + 1;
constexpr double c1 = (0.01 * 255) * (0.01 * 255);
constexpr double c2 = (0.03 * 255) * (0.03 * 255);
// Values are compared around the middle of the range: the squares stay small, so the variances
// keep their precision in single-precision sums.
constexpr float centre = 128.0f;

std::array<float, windowSize> gaussianWeights()
{
    std::array<float, windowSize> weights{};
    double sum = 0;
    std::array<double, windowSize> exact{};
    for (std::size_t i = 0; i < windowSize; ++i) {
        const double d = static_cast<double>(i) - static_cast<double>(radius);
        exact[i] = std::exp(-(d * d) / (2 * 1.5 * 1.5));
        sum += exact[i];
    }
    for (std::size_t i = 0; i < windowSize; ++i) {
        weights[i] = static_cast<float>(exact[i] / sum);
    }
    return weights;
}

double ssimTerm(double meanA, double meanB, double varA, double varB, double cov)
{
    return ((2 * meanA * meanB + c1) * (2 * cov + c2)) /
           ((meanA * meanA + meanB * meanB + c1) * (varA + varB + c2));
}

// One window over the whole of a plane too small for the Gaussian one.
double wholePlaneSsim(const Plane& a, const Plane& b)
{
    const double count = static_cast<double>(a.values.size());
    double sumA = 0, sumB = 0;
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        sumA += a.values[i];
        sumB += b.values[i];
    }
    const double meanA = sumA / count;
    const double meanB = sumB / count;
    double varA = 0, varB = 0, cov = 0;
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        const double da = a.values[i] - meanA;
        const double db = b.values[i] - meanB;
        varA += da * da;
        varB += db * db;
        cov += da * db;
    }
    return ssimTerm(meanA, meanB, varA / count, varB / count, cov / count);
}

// The five filtered quantities of one row: a, b, a², b², ab.
constexpr std::size_t quantities = 5;

// The five quantities of one row, each a run of width values in out.
inline __attribute__((always_inline)) void rowProducts(const float* __restrict a,
                                                       const float* __restrict b, std::size_t width,
                                                       float* __restrict out)
{
    for (std::size_t x = 0; x < width; ++x) {
        const float va = a[x] - centre;
        const float vb = b[x] - centre;
        out[x] = va;
        out[width + x] = vb;
        out[2 * width + x] = va * va;
        out[3 * width + x] = vb * vb;
        out[4 * width + x] = va * vb;
    }
}

// The similarity figure of pictures from this many pixels on averages the windows at every
// figureStep-th position each way only; the mean of those stays within 0.002 of the mean of all of
// them on the bench corpus (bench/README.md). The step is odd: an even one samples JPEG's 8-pixel
// blocks at the same few offsets and overstates the figure by up to 0.004 at low qualities.
constexpr std::uint64_t sampledPixels = 1000000;
constexpr std::size_t figureStep = 3;

// Built twice, the processor choosing at start: with the wider vectors of AVX2 the filters take
// about half the time. Nothing may be thrown from it: the clones carry no unwinding information.
__attribute__((target_clones("avx2", "default"))) double windowMean(const Plane& a, const Plane& b,
                                                                    std::size_t step)
{
    const std::size_t width = a.width;
    const std::size_t height = a.height;
    if (width < windowSize || height < windowSize)
        return wholePlaneSsim(a, b);

    static const std::array<float, windowSize> weights = gaussianWeights();
    // Windows start at every step-th column and row.
    const std::size_t outWidth = (width - 2 * radius + step - 1) / step;
    // Filtered across at every column, then taken at every step-th: contiguous loops vectorise,
    // where reading every step-th column would leave them scalar.
    const std::size_t filteredWidth = width - 2 * radius;
    // The last windowSize rows filtered across, so a plane of any height needs only this much.
    std::vector<float> ring(windowSize * quantities * outWidth);
    std::vector<float> line(quantities * width);
    std::vector<float> filtered(filteredWidth);
    std::array<std::vector<float>, quantities> column;
    for (std::vector<float>& sums : column) {
        sums.resize(outWidth);
    }
    double total = 0;
    std::size_t windows = 0;
    for (std::size_t y = 0; y < height; ++y) {
        rowProducts(&a.values[y * width], &b.values[y * width], width, line.data());
        float* slot = &ring[(y % windowSize) * quantities * outWidth];
        // All taps of a column at once: one store per column, where a pass per tap would store
        // each column eleven times.
        for (std::size_t q = 0; q < quantities; ++q) {
            const float* __restrict in = &line[q * width];
            float* __restrict out = filtered.data();
            for (std::size_t x = 0; x < filteredWidth; ++x) {
                // The window is symmetric: taps k and windowSize - 1 - k share a weight.
                float sum = weights[radius] * in[x + radius];
                for (std::size_t k = 0; k < radius; ++k) {
                    sum += weights[k] * (in[x + k] + in[x + windowSize - 1 - k]);
                }
                out[x] = sum;
            }
            float* __restrict sampled = &slot[q * outWidth];
            for (std::size_t x = 0; x < outWidth; ++x) {
                sampled[x] = out[x * step];
            }
        }
        if (y + 1 < windowSize || (y + 1 - windowSize) % step != 0)
            continue;
        const std::size_t top = y + 1 - windowSize;
        const float* middle = &ring[((top + radius) % windowSize) * quantities * outWidth];
        for (std::size_t q = 0; q < quantities; ++q) {
            float* sums = column[q].data();
            const float* in = &middle[q * outWidth];
            for (std::size_t x = 0; x < outWidth; ++x) {
                sums[x] = weights[radius] * in[x];
            }
        }
        for (std::size_t k = 0; k < radius; ++k) {
            const float* upper = &ring[((top + k) % windowSize) * quantities * outWidth];
            const float* lower =
                &ring[((top + windowSize - 1 - k) % windowSize) * quantities * outWidth];
            for (std::size_t q = 0; q < quantities; ++q) {
                float* sums = column[q].data();
                const float* a = &upper[q * outWidth];
                const float* b = &lower[q * outWidth];
                for (std::size_t x = 0; x < outWidth; ++x) {
                    sums[x] += weights[k] * (a[x] + b[x]);
                }
            }
        }
        double rowTotal = 0;
        for (std::size_t x = 0; x < outWidth; ++x) {
            const double ma = column[0][x];
            const double mb = column[1][x];
            rowTotal += ssimTerm(ma + centre, mb + centre, column[2][x] - ma * ma,
                                 column[3][x] - mb * mb, column[4][x] - ma * mb);
        }
        total += rowTotal;
        windows += outWidth;
    }
    return total / static_cast<double>(windows);
}

} // namespace

double sampledSimilarity(const Plane& a, const Plane& b, std::size_t step)
{
    if (a.width != b.width || a.height != b.height || a.values.size() != b.values.size())
        throw std::invalid_argument("pictures of different sizes cannot be compared");
    if (a.values.empty() || a.values.size() != a.width * a.height)
        throw std::invalid_argument("an empty picture cannot be compared");
    return windowMean(a, b, std::max<std::size_t>(step, 1));
}

double structuralSimilarity(const Plane& a, const Plane& b)
{
    return sampledSimilarity(a, b, 1);
}

std::size_t figureSamplingStep(std::size_t columns, std::size_t rows)
{
    return static_cast<std::uint64_t>(columns) * rows < sampledPixels ? 1 : figureStep;
}

void prepareForComparison(Magick::Image& image)
{
    image.autoOrient();
    flattenForComparison(image);
}

void flattenForComparison(Magick::Image& image)
{
    if (image.matte()) {
        image.backgroundColor(Magick::Color("white"));
        image.alphaChannel(MagickCore::RemoveAlphaChannel);
    }
    // Setting the colour space, even the one it has, makes a picture that shares its pixels with
    // another copy all of them first.
    if (image.colorSpace() != Magick::sRGBColorspace)
        image.colorSpace(Magick::sRGBColorspace);
}

Plane yccPlane(Magick::Image& image, YccChannel channel)
{
    static constexpr std::array<std::array<float, 4>, 3> rows{{
        {0.0f, 0.299f, 0.587f, 0.114f},
        {128.0f, -0.168736f, -0.331264f, 0.5f},
        {128.0f, 0.5f, -0.418688f, -0.081312f},
    }};
    const std::array<float, 4>& m = rows[static_cast<std::size_t>(channel)];
    Plane plane;
    plane.width = image.columns();
    plane.height = image.rows();
    plane.values.resize(plane.width * plane.height);
    // A band of rows at a time: the whole picture as floating-point RGB would take three times
    // the plane's memory.
    constexpr std::size_t bandRows = 64;
    std::vector<float> rgb(plane.width * std::min(bandRows, plane.height) * 3);
    for (std::size_t top = 0; top < plane.height; top += bandRows) {
        const std::size_t band = std::min(bandRows, plane.height - top);
        image.write(0, static_cast<ssize_t>(top), plane.width, band, "RGB", Magick::FloatPixel,
                    rgb.data());
        float* out = &plane.values[top * plane.width];
        for (std::size_t i = 0; i < plane.width * band; ++i) {
            out[i] =
                m[0] + 255.0f * (m[1] * rgb[3 * i] + m[2] * rgb[3 * i + 1] + m[3] * rgb[3 * i + 2]);
        }
    }
    return plane;
}

namespace {

// Luma of 8-bit samples laid on white, as flattenForComparison() and yccPlane() give it; samples
// come in fours with alpha last, or in threes without alpha. The stride is fixed per instance, so
// the loop vectorises.
template <bool alpha>
void lumaOnWhite(const unsigned char* __restrict in, std::size_t count, float* __restrict out)
{
    constexpr std::size_t stride = alpha ? 4 : 3;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* pixel = in + i * stride;
        const float a = alpha ? static_cast<float>(pixel[3]) / 255.0f : 1.0f;
        const float white = 255.0f * (1.0f - a);
        out[i] = 0.299f * (static_cast<float>(pixel[0]) * a + white) +
                 0.587f * (static_cast<float>(pixel[1]) * a + white) +
                 0.114f * (static_cast<float>(pixel[2]) * a + white);
    }
}

// lumaOnWhite() of the library's pixels, each sample rounded to 8 bits as the library exports it.
template <bool alpha>
void lumaOnWhite(const Magick::PixelPacket* __restrict in, std::size_t count, float* __restrict out)
{
    using MagickCore::Quantum; // QuantumRange names it unqualified
    const auto sample = [](Quantum quantum) {
        return static_cast<float>(MagickCore::ScaleQuantumToChar(quantum));
    };
    for (std::size_t i = 0; i < count; ++i) {
        const Magick::PixelPacket& pixel = in[i];
        const float a =
            alpha ? sample(static_cast<Quantum>(QuantumRange - pixel.opacity)) / 255.0f : 1.0f;
        const float white = 255.0f * (1.0f - a);
        out[i] = 0.299f * (sample(pixel.red) * a + white) +
                 0.587f * (sample(pixel.green) * a + white) +
                 0.114f * (sample(pixel.blue) * a + white);
    }
}

void lumaOnWhite(const unsigned char* in, std::size_t count, bool alpha, float* out)
{
    if (alpha) {
        lumaOnWhite<true>(in, count, out);
    } else {
        lumaOnWhite<false>(in, count, out);
    }
}

} // namespace

Plane comparisonLuma(const RgbaPixels& pixels)
{
    Plane plane;
    plane.width = pixels.width;
    plane.height = pixels.height;
    plane.values.resize(plane.width * plane.height);
    lumaOnWhite(pixels.samples.get(), plane.values.size(), true, plane.values.data());
    return plane;
}

Plane comparisonLuma(Magick::Image& image)
{
    const Magick::ColorspaceType space = image.colorSpace();
    if (space != Magick::sRGBColorspace && space != Magick::GRAYColorspace) {
        flattenForComparison(image);
        return yccPlane(image, YccChannel::Luma);
    }
    // Laid on white while read: flattening would first copy every pixel the picture shares with
    // the one the encoders use. Read from the library's own pixels, a band at a time, without
    // exporting a copy of them.
    Plane plane;
    plane.width = image.columns();
    plane.height = image.rows();
    plane.values.resize(plane.width * plane.height);
    constexpr std::size_t bandRows = 64;
    const bool alpha = image.matte();
    for (std::size_t top = 0; top < plane.height; top += bandRows) {
        const std::size_t band = std::min(bandRows, plane.height - top);
        const Magick::PixelPacket* pixels =
            image.getConstPixels(0, static_cast<ssize_t>(top), plane.width, band);
        float* out = &plane.values[top * plane.width];
        if (alpha) {
            lumaOnWhite<true>(pixels, plane.width * band, out);
        } else {
            lumaOnWhite<false>(pixels, plane.width * band, out);
        }
    }
    return plane;
}

Plane comparisonLuma(const std::string& bytes, const std::string& name)
{
    if (std::optional<Plane> luma = decodeJpegLuma(bytes)) {
        return std::move(*luma);
    }
    if (std::optional<Plane> luma = decodePaletteLuma(bytes)) {
        return std::move(*luma);
    }
    if (RgbaPixels pixels; isPngData(bytes) && decodePngPixels(bytes, pixels)) {
        return comparisonLuma(pixels);
    }
    Magick::Image image;
    decodePicture(image, bytes, name);
    return comparisonLuma(image);
}

Plane lumaOfPicture(const std::string& path)
{
    Magick::Image image;
    readPictureFile(image, path);
    prepareForComparison(image);
    return yccPlane(image, YccChannel::Luma);
}

double lumaSimilarity(const std::string& sourcePath, const std::string& resultPath)
{
    // One picture decoded at a time: only the two planes are held together.
    const Plane source = lumaOfPicture(sourcePath);
    const Plane result = lumaOfPicture(resultPath);
    return structuralSimilarity(source, result);
}
