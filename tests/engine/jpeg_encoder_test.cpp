/*
 * Builds small synthetic pictures, encodes them with encodeImageBytes and reads the bytes back
 * through Magick++ to check pixel error, chroma sampling, size ordering and repeatability.
 * Pictures travel as packed 8-bit RGB, so source and decoded samples can be compared index by
 * index. The last part leaves files aside: it runs trellisQuantiseAc on one block and compares the
 * cost of its answer with the cheapest found by trying the allowed combinations. Both costs come
 * from BlockCost, so they share the same units. The random generators have fixed seeds, so a
 * failure repeats.
 */
#include "engine/compression_settings.h"
#include "engine/image_ops.h"
#include "engine/jpeg_encoder.h"
#include "engine/jpeg_trellis.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using Pixels = std::vector<std::uint8_t>; // RGB, rows without padding

struct Picture
{
    unsigned width;
    unsigned height;
    Pixels rgb;
};

Picture blank(unsigned width, unsigned height, std::uint8_t value)
{
    // Widening the first factor makes the whole product std::size_t, so it is not computed in 32
    // bits.
    return {width, height, Pixels(static_cast<std::size_t>(width) * height * 3, value)};
}

// Smooth shapes with fine grain over them, as in a photo.
Picture photoLike(unsigned width, unsigned height)
{
    Picture p = blank(width, height, 0);
    std::mt19937 random(7);
    std::normal_distribution<float> grain(0.0f, 6.0f);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            // The base stays within 60..180, which puts red in 30..210, green in 68..164 and blue
            // in 75..195 before the grain is added.
            const float base = 120 + 60 * std::sin(x * 0.05f) * std::cos(y * 0.07f);
            const float values[3] = {base + 30 * std::sin(y * 0.02f), base * 0.8f + 20, 255 - base};
            for (int c = 0; c < 3; ++c) {
                const float v = values[c] + grain(random);
                // Grain has no upper bound, and converting a float outside 0..255 to an 8-bit
                // integer is undefined, so the clamp must come before the cast.
                p.rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
                    static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
            }
        }
    }
    return p;
}

Picture gradient(unsigned width, unsigned height)
{
    Picture p = blank(width, height, 0);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            std::uint8_t* px = &p.rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            // Multiplying before dividing keeps the ramp: at width 200 the last column gives 199 *
            // 150 / 200 = 149, so red ends at 189. A 1x1 picture is simply 40, 90, 200.
            px[0] = static_cast<std::uint8_t>(40 + x * 150 / width);
            px[1] = static_cast<std::uint8_t>(90 + y * 100 / height);
            px[2] = static_cast<std::uint8_t>(200 - x * 60 / width);
        }
    }
    return p;
}

// Strokes one and two pixels wide, like letters, on white.
Picture textLike(unsigned width, unsigned height, std::array<std::uint8_t, 3> ink)
{
    Picture p = blank(width, height, 255);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const unsigned cx = x % 12;
            const unsigned cy = y % 16;
            // The pattern repeats in cells of 12 by 16 pixels: a two-pixel upright at columns 2
            // and 3, a one-pixel upright at column 8, and one-pixel bars at rows 3 and 8.
            const bool stroke = (cy >= 3 && cy <= 12 && (cx == 2 || cx == 3 || cx == 8)) ||
                                (cx >= 2 && cx <= 8 && (cy == 3 || cy == 8));
            if (stroke) {
                std::copy(ink.begin(), ink.end(),
                          &p.rgb[(static_cast<std::size_t>(y) * width + x) * 3]);
            }
        }
    }
    return p;
}

Picture greyGradient(unsigned width, unsigned height)
{
    Picture p = gradient(width, height);
    for (std::size_t i = 0; i < p.rgb.size(); i += 3) {
        // Assignment runs from right to left, so red is copied to blue and then to green.
        p.rgb[i + 1] = p.rgb[i + 2] = p.rgb[i];
    }
    return p;
}

Magick::Image toImage(const Picture& p)
{
    Magick::Image image(p.width, p.height, "RGB", Magick::CharPixel, p.rgb.data());
    return image;
}

Magick::Image decode(const std::string& bytes)
{
    Magick::Image image;
    Magick::Blob blob(bytes.data(), bytes.size());
    image.read(blob);
    return image;
}

Pixels rgbOf(Magick::Image image)
{
    // The "RGB" map yields three samples a pixel even when the decoded file has one grey
    // component, so grey results can be compared with RGB sources.
    Pixels rgb(image.columns() * image.rows() * 3);
    image.write(0, 0, image.columns(), image.rows(), "RGB", Magick::CharPixel, rgb.data());
    return rgb;
}

double meanError(const Pixels& a, const Pixels& b)
{
    // The loop is bounded by a alone, so b must hold at least as many samples, and an empty a
    // would divide zero by zero.
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    }
    return sum / static_cast<double>(a.size());
}

struct PictureCase
{
    const char* name;
    // A function rather than a finished picture, so the pixels are made inside the running test
    // and not when the cases are registered.
    std::function<Picture()> make;
    double meanErrorAtLevel5; // mean absolute error per sample, 0..255
    const char* sampling;     // what the file states; "" for one component
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.name;
}

class JpegEncoderPictures : public testing::TestWithParam<PictureCase>
{
};

TEST_P(JpegEncoderPictures, DecodesToThePictureWithinTolerance)
{
    const PictureCase& c = GetParam();
    const Picture picture = c.make();
    // Level 5 maps to quality 66, the setting the error limits in the case table belong to.
    const int quality = CompressionSettings::forBatch(5).encodeQuality;
    const std::string bytes = encodeImageBytes(toImage(picture), "jpg", quality, c.name);
    Magick::Image decoded = decode(bytes);
    ASSERT_EQ(decoded.columns(), picture.width);
    ASSERT_EQ(decoded.rows(), picture.height);
    EXPECT_LE(meanError(rgbOf(decoded), picture.rgb), c.meanErrorAtLevel5);
    const std::string sampling = decoded.attribute("jpeg:sampling-factor");
    // A one-component file has no chroma to subsample, so its colour space is checked instead of
    // its sampling factors.
    if (std::string(c.sampling).empty()) {
        EXPECT_EQ(decoded.colorSpace(), Magick::GRAYColorspace);
    } else {
        EXPECT_EQ(sampling, c.sampling);
    }
}

TEST_P(JpegEncoderPictures, QualityHundredIsNearlyExact)
{
    const PictureCase& c = GetParam();
    const Picture picture = c.make();
    const std::string bytes = encodeImageBytes(toImage(picture), "jpg", 100, c.name);
    EXPECT_LE(meanError(rgbOf(decode(bytes)), picture.rgb), 1.5);
}

// Pictures of a few dozen pixels are left out: their bytes are mostly tables, whose coded size can
// move by a byte either way between neighbouring qualities.
TEST_P(JpegEncoderPictures, HigherLevelNeverLarger)
{
    const PictureCase& c = GetParam();
    const Picture picture = c.make();
    // The limit is 6144 pixels. The 96x64 text pictures meet it exactly and run, while the 24x200
    // grey one, at 4800, is skipped.
    if (picture.width * picture.height < 96 * 64) {
        GTEST_SKIP() << "too small for the ordering to be about the picture";
    }
    const Magick::Image image = toImage(picture);
    // The largest possible value lets the first level pass; after that each size is held against
    // the one five levels below. Equal sizes are accepted.
    std::size_t previous = SIZE_MAX;
    for (int level = 0; level <= 100; level += 5) {
        const int quality = CompressionSettings::forBatch(level).encodeQuality;
        const std::size_t size = encodeImageBytes(image, "jpg", quality, c.name).size();
        EXPECT_LE(size, previous) << "level " << level;
        previous = size;
    }
}

TEST_P(JpegEncoderPictures, SameBytesEveryTime)
{
    const PictureCase& c = GetParam();
    const Magick::Image image = toImage(c.make());
    EXPECT_EQ(encodeImageBytes(image, "jpg", 66, c.name),
              encodeImageBytes(image, "jpg", 66, c.name));
}

// Coloured text is expected to keep full-resolution chroma (1x1), while photos and gradients are
// expected to halve it both ways (2x2). With 2x2 sampling a coding unit covers 16x16 pixels, so
// the 17x9 picture needs a second column of units holding a single real column of pixels.
INSTANTIATE_TEST_SUITE_P(
    Pictures, JpegEncoderPictures,
    testing::Values(PictureCase{"photo", [] { return photoLike(160, 120); }, 9.0, "2x2,1x1,1x1"},
                    PictureCase{"gradient", [] { return gradient(200, 90); }, 2.5, "2x2,1x1,1x1"},
                    PictureCase{"blackText",
                                [] {
                                    return textLike(96, 64, {0, 0, 0});
                                },
                                12.0, ""},
                    PictureCase{"redText",
                                [] {
                                    return textLike(96, 64, {220, 0, 0});
                                },
                                12.0, "1x1,1x1,1x1"},
                    PictureCase{"grey", [] { return greyGradient(64, 48); }, 2.5, ""},
                    PictureCase{"onePixel", [] { return gradient(1, 1); }, 3.0, "1x1,1x1,1x1"},
                    PictureCase{"oddSize", [] { return photoLike(17, 9); }, 10.0, "2x2,1x1,1x1"},
                    PictureCase{"tiny", [] { return gradient(7, 9); }, 4.0, "2x2,1x1,1x1"},
                    // Tall enough for scan scripts to be ranked on a sample of block rows.
                    PictureCase{"tall", [] { return photoLike(40, 270); }, 9.0, "2x2,1x1,1x1"},
                    PictureCase{"tallGrey", [] { return greyGradient(24, 200); }, 2.5, ""}),
    [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

TEST(JpegEncoder, WhiteAndBlackExtremesStayInRange)
{
    // A 0/255 checkerboard has the largest coefficients 8-bit JPEG can hold.
    Picture board = blank(16, 16, 0);
    for (unsigned i = 0; i < 256; ++i) {
        if ((i % 16 + i / 16) % 2 == 0) {
            board.rgb[3 * i] = board.rgb[3 * i + 1] = board.rgb[3 * i + 2] = 255;
        }
    }
    // The 9x9 pictures reach one pixel past an 8x8 block, so flat black and flat white also go
    // through partly filled blocks.
    for (const Picture& p : {board, blank(9, 9, 0), blank(9, 9, 255)}) {
        for (int quality : {1, 66, 100}) {
            const std::string bytes = encodeImageBytes(toImage(p), "jpg", quality, "extremes");
            // Below quality 100 the limit only catches gross damage: a board flattened to mid grey
            // is off by about 127.5 a sample, just under 130.
            EXPECT_LE(meanError(rgbOf(decode(bytes)), p.rgb), quality == 100 ? 1.0 : 130.0);
        }
    }
}

// ---- trellis against an exhaustive search over the same choices ----

struct BlockCost
{
    // The rate table and the three arrays are borrowed, so they must outlive this object.
    const AcRate& rate;
    const float* dct;
    const std::uint16_t* steps;
    const float* weights;

    // The cost is the bits needed to code the AC indices plus the weighted squared error. The
    // arrays are indexed by k, while runs are counted along zigzag position z; z starts at 1
    // because the DC coefficient is not part of this choice.
    float operator()(const std::int16_t* indices) const
    {
        float bits = 0;
        float error = 0;
        int run = 0;
        for (int z = 1; z < 64; ++z) {
            const int k = jpegZigzag[z];
            const float e = steps[k] * indices[k] - dct[k];
            error += weights[k] * e * e;
            const int v = std::abs(indices[k]);
            if (v == 0) {
                ++run;
                continue;
            }
            // A symbol has four bits for the run, so 0xF0 stands for sixteen zeros. A run of 17
            // costs one 0xF0 and leaves a run of 1 for the coefficient's own symbol.
            for (; run > 15; run -= 16) {
                bits += rate.symbolBits[0xF0];
            }
            int size = 0;
            while ((v >> size) != 0) {
                ++size;
            }
            // For a value of 5 after two zeros, size is 3, so this adds the cost of symbol 0x23
            // plus 3 raw bits.
            bits += rate.symbolBits[(run << 4) | size] + size;
            run = 0;
        }
        // Trailing zeros cost one end-of-block symbol however many there are. A nonzero value at
        // position 63 leaves run at 0, and nothing is added.
        if (run > 0) {
            bits += rate.symbolBits[0x00];
        }
        return bits + error;
    }
};

struct TrellisCase
{
    const char* name;
    std::vector<std::pair<int, float>> coefficients; // zigzag position, value in steps
};

void PrintTo(const TrellisCase& c, std::ostream* os)
{
    *os << c.name;
}

class TrellisOptimality : public testing::TestWithParam<TrellisCase>
{
};

TEST_P(TrellisOptimality, NoCheaperChoiceExists)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> lengths(2.0f, 14.0f);
    AcRate rate;
    for (float& bits : rate.symbolBits) {
        // Symbol costs are random rather than rising with run and size, so the cheapest path
        // cannot be guessed from the magnitudes.
        bits = lengths(random);
    }
    std::array<std::uint16_t, 64> steps{};
    std::array<float, 64> weights{};
    std::array<float, 64> dct{};
    for (int k = 0; k < 64; ++k) {
        steps[k] = static_cast<std::uint16_t>(4 + k % 9);
        weights[k] = 0.05f;
    }
    std::vector<int> positions;
    for (const auto& [z, value] : GetParam().coefficients) {
        // Cases give values in quantiser steps, so 3.4 rounds to index 3 whatever step its
        // position has.
        dct[jpegZigzag[z]] = value * steps[jpegZigzag[z]];
        positions.push_back(jpegZigzag[z]);
    }
    std::array<std::int16_t, 64> chosen{};
    trellisQuantiseAc(dct.data(), steps.data(), weights.data(), rate, chosen.data());
    const BlockCost cost{rate, dct.data(), steps.data(), weights.data()};

    // Every combination of zero or the magnitudes the trellis may choose from.
    std::vector<std::vector<int>> options;
    for (int k : positions) {
        const int rounded = static_cast<int>(std::lround(std::fabs(dct[k]) / steps[k]));
        std::vector<int> values{0};
        int size = 0;
        while ((rounded >> size) != 0) {
            ++size;
        }
        // Candidates are the rounded value and the largest value of each of the next two smaller
        // sizes. For 20.3 that is 20, 15 and 7, plus the zero already listed; a rounded 1 offers
        // only 0 and 1.
        for (int s = size; s >= 1 && s > size - 3; --s) {
            const int m = s == size ? rounded : (1 << s) - 1;
            values.push_back(dct[k] < 0 ? -m : m);
        }
        options.push_back(values);
    }
    float best = std::numeric_limits<float>::max();
    std::vector<std::size_t> pick(options.size(), 0);
    for (;;) {
        std::array<std::int16_t, 64> indices{};
        for (std::size_t i = 0; i < pick.size(); ++i) {
            indices[positions[i]] = static_cast<std::int16_t>(options[i][pick[i]]);
        }
        best = std::min(best, cost(indices.data()));
        std::size_t i = 0;
        // Counts like an odometer: a digit that reaches its end returns to 0 and carries to the
        // next, and a carry past the last digit ends the search. With no coefficients the all-zero
        // block is costed once. The dense case has 576 combinations.
        while (i < pick.size() && ++pick[i] == options[i].size()) {
            pick[i++] = 0;
        }
        if (i == pick.size()) {
            break;
        }
    }
    // Costs are compared rather than indices, so a different choice of equal cost passes. The
    // tolerance grows with the cost to absorb float rounding.
    EXPECT_NEAR(cost(chosen.data()), best, 1e-3f * (1.0f + best));
}

// Positions 1 and 18 enclose sixteen zeros, 1 and 19 seventeen, and 3 and 44 forty, which puts the
// search on both sides of the sixteen-zero symbol and through two of them.
INSTANTIATE_TEST_SUITE_P(
    Blocks, TrellisOptimality,
    testing::Values(TrellisCase{"empty", {}}, TrellisCase{"first", {{1, 3.4f}}},
                    TrellisCase{"lastPosition", {{2, -5.2f}, {63, 2.6f}}},
                    TrellisCase{"runOf16", {{1, 9.0f}, {18, 4.4f}}},
                    TrellisCase{"runOf17", {{1, 9.0f}, {19, -4.4f}}},
                    TrellisCase{"runOf40", {{3, 1.4f}, {44, 7.7f}, {45, 0.6f}}},
                    TrellisCase{
                        "dense",
                        {{1, 20.3f}, {2, -6.6f}, {3, 2.5f}, {5, 1.2f}, {9, -0.9f}, {30, 3.1f}}},
                    TrellisCase{"large", {{1, 900.0f}, {2, -300.2f}, {60, 0.7f}}}),
    [](const testing::TestParamInfo<TrellisCase>& info) { return std::string(info.param.name); });

} // namespace
