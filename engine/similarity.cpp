#include "engine/similarity.h"

#include "engine/jpeg_region.h"
#include "engine/picture_io.h"

#include <Magick++.h>

#include <algorithm>
#include <array>
#include <cmath>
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

} // namespace

double structuralSimilarity(const Plane& a, const Plane& b)
{
    if (a.width != b.width || a.height != b.height || a.values.size() != b.values.size())
        throw std::invalid_argument("pictures of different sizes cannot be compared");
    if (a.values.empty() || a.values.size() != a.width * a.height)
        throw std::invalid_argument("an empty picture cannot be compared");
    const std::size_t width = a.width;
    const std::size_t height = a.height;
    if (width < windowSize || height < windowSize)
        return wholePlaneSsim(a, b);

    static const std::array<float, windowSize> weights = gaussianWeights();
    const std::size_t outWidth = width - 2 * radius;
    // The last windowSize rows filtered across, so a plane of any height needs only this much.
    std::vector<float> ring(windowSize * quantities * outWidth);
    std::vector<float> line(quantities * width);
    std::array<std::vector<float>, quantities> column;
    for (std::vector<float>& sums : column) {
        sums.resize(outWidth);
    }
    double total = 0;
    for (std::size_t y = 0; y < height; ++y) {
        const float* rowA = &a.values[y * width];
        const float* rowB = &b.values[y * width];
        float* products = line.data();
        for (std::size_t x = 0; x < width; ++x) {
            const float va = rowA[x] - centre;
            const float vb = rowB[x] - centre;
            products[x] = va;
            products[width + x] = vb;
            products[2 * width + x] = va * va;
            products[3 * width + x] = vb * vb;
            products[4 * width + x] = va * vb;
        }
        float* slot = &ring[(y % windowSize) * quantities * outWidth];
        // Tap by tap over the whole row, so the compiler can vectorise the inner loop.
        for (std::size_t q = 0; q < quantities; ++q) {
            const float* in = &products[q * width];
            float* out = &slot[q * outWidth];
            std::fill(out, out + outWidth, 0.0f);
            for (std::size_t k = 0; k < windowSize; ++k) {
                const float weight = weights[k];
                const float* shifted = in + k;
                for (std::size_t x = 0; x < outWidth; ++x) {
                    out[x] += weight * shifted[x];
                }
            }
        }
        if (y + 1 < windowSize)
            continue;
        const std::size_t top = y + 1 - windowSize;
        for (std::vector<float>& sums : column) {
            std::fill(sums.begin(), sums.end(), 0.0f);
        }
        for (std::size_t k = 0; k < windowSize; ++k) {
            const float* filtered = &ring[((top + k) % windowSize) * quantities * outWidth];
            for (std::size_t q = 0; q < quantities; ++q) {
                float* sums = column[q].data();
                const float* in = &filtered[q * outWidth];
                for (std::size_t x = 0; x < outWidth; ++x) {
                    sums[x] += weights[k] * in[x];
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
    }
    const std::size_t outHeight = height - 2 * radius;
    return total / static_cast<double>(outWidth * outHeight);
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

Plane comparisonLuma(Magick::Image& image)
{
    flattenForComparison(image);
    return yccPlane(image, YccChannel::Luma);
}

Plane comparisonLuma(const std::string& bytes, const std::string& name)
{
    if (std::optional<Plane> luma = decodeJpegLuma(bytes)) {
        return std::move(*luma);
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
