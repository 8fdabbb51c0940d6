/*
 * Checks the SSIM figure at two levels. A generated luma plane and a changed copy go both to the
 * function under test and, as a text file, to a separate Python script, and the two figures must
 * agree. On picture files, the tests look at how luma is obtained from transparent, colour and
 * grey pixels. Sizes that differ are refused at both levels with an exception. The planes come
 * from seeded sequences, so a failure repeats.
 */
#include "engine/similarity.h"

#include "engine/palette_png.h"
#include "engine/picture_io.h"
#include "tests/support/fixtures.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

// Deterministic values in [0, 1), the same on every run.
class Sequence
{
public:
    explicit Sequence(std::uint32_t seed) : m_state(seed) {}
    double next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        // Uses the upper 24 bits, whose largest value 16777215 still gives less than 1 when
        // divided by 2^24; the low bits of such a generator repeat quickly.
        return (m_state >> 8) / 16777216.0;
    }

private:
    std::uint32_t m_state;
};

Plane makePlane(std::size_t width, std::size_t height,
                const std::function<float(std::size_t, std::size_t)>& value)
{
    Plane plane{width, height, {}};
    // Goes row by row from the top: a callback that draws from a sequence depends on this order,
    // and the value for x, y lands at index y * width + x.
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            plane.values.push_back(value(x, y));
        }
    }
    return plane;
}

Plane texture(std::size_t width, std::size_t height, std::uint32_t seed)
{
    Sequence random(seed);
    return makePlane(width, height, [&](std::size_t x, std::size_t y) {
        // A gradient with detail on it, quantised to quarters as decoded luma is not.
        const double base =
            40 + 150.0 * static_cast<double>(x + y) / static_cast<double>(width + height);
        // The base stays between 40 and 190 and the detail adds less than 60, so nothing needs
        // clamping. A base of 115 with a draw of 0.33 is 134.8 and becomes 134.75.
        return static_cast<float>(std::round((base + 60 * random.next()) * 4) / 4);
    });
}

Plane transformed(const Plane& plane, const std::function<float(float, std::size_t)>& change)
{
    Plane out = plane;
    for (std::size_t i = 0; i < out.values.size(); ++i) {
        // Keeps the planes in the range of luma: the shifted case would take 240 to 260, which
        // becomes 255.
        out.values[i] = std::clamp(change(out.values[i], i), 0.0f, 255.0f);
    }
    return out;
}

// The SSIM the independent reference script computes for the same two planes.
double referenceSsim(const Plane& a, const Plane& b)
{
    const fixtures::TempDir dir;
    const std::string input = dir.path() + "planes.txt";
    {
        // This block closes the file before the script starts, so that no buffered text is missing
        // from it.
        std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(input.c_str(), "w"), &std::fclose);
        std::fprintf(file.get(), "%zu %zu\n", a.width, a.height);
        for (const Plane* plane : {&a, &b}) {
            for (const float v : plane->values) {
                // Nine significant digits bring a float back exactly, so both sides work on the
                // same values.
                std::fprintf(file.get(), "%.9g\n", static_cast<double>(v));
            }
        }
    }
    const std::string command = "python3 '" BRV_SSIM_REFERENCE "' '" + input + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    // Outside SSIM's range of -1 to 1: ADD_FAILURE does not stop the test, and this value cannot
    // pass for a result.
    double value = -2;
    if (!pipe || std::fscanf(pipe.get(), "%lf", &value) != 1)
        ADD_FAILURE() << "the reference script gave no value";
    return value;
}

struct SsimCase
{
    const char* name;
    std::size_t width;
    std::size_t height;
    std::function<float(float, std::size_t)> change;
};

// GoogleTest finds this overload when it prints a parameter; without it the struct would be shown
// as raw bytes.
void PrintTo(const SsimCase& c, std::ostream* out)
{
    *out << c.name;
}

class SsimReferenceTest : public testing::TestWithParam<SsimCase>
{
};

TEST_P(SsimReferenceTest, MatchesTheIndependentReference)
{
    const SsimCase& c = GetParam();
    const Plane source = texture(c.width, c.height, 7);
    const Plane changed = transformed(source, c.change);
    const double ours = structuralSimilarity(source, changed);
    const double reference = referenceSsim(source, changed);
    EXPECT_NEAR(ours, reference, 2e-5) << c.name;
    EXPECT_LE(ours, 1.0 + 1e-6);
}

// Noise that depends on the position only, so every run sees the same planes.
float noiseAt(std::size_t i)
{
    // Seeds one apart would give first values only about 0.0004 apart, so the position is
    // scattered over 32 bits first.
    Sequence random(static_cast<std::uint32_t>(i * 2654435761u));
    random.next();
    // Lies in [-0.5, 0.5), so the noisy case moves a value by at most 20.
    return static_cast<float>(random.next() - 0.5);
}

// The sizes surround a window of 11 pixels: 11x11 holds it once, 11x29 in 19 places, 10x40 and 6x4
// not at all. The changes also get the position, so that they can alter structure and not just
// level.
const SsimCase ssimCases[] = {
    {"identical", 40, 30, [](float v, std::size_t) { return v; }},
    {"shifted", 40, 30, [](float v, std::size_t) { return v + 20; }},
    {"noisy", 37, 23, [](float v, std::size_t i) { return v + 40 * noiseAt(i); }},
    {"contrast", 25, 25, [](float v, std::size_t) { return 128 + (v - 128) * 0.5f; }},
    {"inverted", 30, 20, [](float v, std::size_t) { return 255 - v; }},
    {"window_exactly_fits", 11, 11, [](float v, std::size_t i) { return v + float(i % 5); }},
    {"window_fits_one_way", 11, 29, [](float v, std::size_t i) { return v - float(i % 7); }},
    {"one_column_too_narrow", 10, 40, [](float v, std::size_t i) { return v + float(i % 3); }},
    {"too_small_both_ways", 6, 4, [](float v, std::size_t i) { return v * 0.9f + float(i % 2); }},
    {"single_pixel", 1, 1, [](float v, std::size_t) { return v + 3; }},
};
INSTANTIATE_TEST_SUITE_P(Planes, SsimReferenceTest, testing::ValuesIn(ssimCases),
                         [](const testing::TestParamInfo<SsimCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SsimTest, IdenticalPlanesAreExactlySimilar)
{
    // Larger than the window, exactly its size, and too narrow for it.
    for (const auto& [width, height] : {std::pair{64u, 48u}, {11u, 11u}, {3u, 50u}}) {
        const Plane plane = texture(width, height, 3);
        EXPECT_NEAR(structuralSimilarity(plane, plane), 1.0, 1e-6) << width << "x" << height;
    }
}

TEST(SsimTest, RefusesPlanesOfDifferentSizesOrNone)
{
    EXPECT_THROW(structuralSimilarity(texture(20, 20, 1), texture(20, 21, 1)),
                 std::invalid_argument);
    // Two empty planes have equal sizes, so comparing the sizes is not enough to refuse them.
    EXPECT_THROW(structuralSimilarity(Plane{}, Plane{}), std::invalid_argument);
}

class PictureSimilarityTest : public testing::Test
{
protected:
    fixtures::TempDir m_dir;
};

TEST_F(PictureSimilarityTest, TransparencyIsComparedAsLaidOnWhite)
{
    const std::string withAlpha = m_dir.path() + "alpha.png";
    fixtures::writeGradient(withAlpha, 64, 48, true);
    // The same picture flattened onto white by hand: no loss, so the figure is 1.
    const auto flattened = [&](const char* colour, const std::string& name) {
        Magick::Image image;
        readPictureFile(image, withAlpha);
        // Set before the alpha channel is removed, as the removal blends the picture onto the
        // background colour.
        image.backgroundColor(Magick::Color(colour));
        image.alphaChannel(MagickCore::RemoveAlphaChannel);
        writePictureFile(image, m_dir.path() + name);
        return m_dir.path() + name;
    };
    // The same picture flattened onto white by hand: nothing lost, so the figure is 1.
    EXPECT_NEAR(lumaSimilarity(withAlpha, flattened("white", "white.png")), 1.0, 1e-6);
    // Laid on black instead, the transparent corner differs.
    EXPECT_LT(lumaSimilarity(withAlpha, flattened("black", "black.png")), 0.99);
}

// The source's luma is read from the library's own pixels for speed; it must be the luma of the
// 8-bit samples the library exports, to the last bit, with and without transparency and for grey.
TEST_F(PictureSimilarityTest, SourceLumaIsThatOfTheExportedSamples)
{
    const std::string noisy = m_dir.path() + "noise.png";
    fixtures::writeNoise(noisy, 37, 23);
    const std::string transparent = m_dir.path() + "alpha.png";
    fixtures::writeGradient(transparent, 37, 23, true);
    for (const auto& [path, grey] :
         {std::pair{noisy, false}, {transparent, false}, {noisy, true}}) {
        SCOPED_TRACE(path + (grey ? " as grey" : ""));
        Magick::Image image;
        readPictureFile(image, path);
        if (grey) {
            image.type(Magick::GrayscaleType);
        }
        RgbaPixels exported;
        exported.width = static_cast<unsigned>(image.columns());
        exported.height = static_cast<unsigned>(image.rows());
        exported.samples.reset(static_cast<unsigned char*>(
            std::malloc(std::size_t{4} * exported.width * exported.height)));
        image.write(0, 0, exported.width, exported.height, "RGBA", Magick::CharPixel,
                    exported.samples.get());
        EXPECT_EQ(comparisonLuma(image).values, comparisonLuma(exported).values);
    }
}

TEST_F(PictureSimilarityTest, PicturesOfDifferentSizesAreRefused)
{
    const std::string a = m_dir.path() + "a.png";
    const std::string b = m_dir.path() + "b.png";
    // Both pictures hold 1200 pixels, so a check of the pixel count alone would let them through.
    fixtures::writeGradient(a, 40, 30);
    fixtures::writeGradient(b, 30, 40);
    EXPECT_THROW(lumaSimilarity(a, b), std::invalid_argument);
}

} // namespace
