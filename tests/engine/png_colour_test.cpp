// PNG colour chunks tell a viewer how the samples map to colours; outputs keep them.
#include "core/app_folders.h"
#include "engine/picture_step.h"
#include "engine/png_chunks.h"
#include "tests/support/fixtures.h"

#include <Magick++.h>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

std::string bigEndian(std::uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

struct ColourCase
{
    const char* name;
    std::vector<PngChunk> chunks;
};

const ColourCase cases[] = {
    {"linear-gamma", {{"gAMA", bigEndian(100000)}}},
    {"gamma-1.8-with-chromaticities",
     {{"cHRM", bigEndian(31270) + bigEndian(32900) + bigEndian(64000) + bigEndian(33000) +
                   bigEndian(30000) + bigEndian(60000) + bigEndian(15000) + bigEndian(6000)},
      {"gAMA", bigEndian(55556)}}},
    {"srgb", {{"sRGB", std::string(1, '\0')}, {"gAMA", bigEndian(45455)}}},
};

class PngColourTest : public testing::TestWithParam<ColourCase>
{
protected:
    void SetUp() override { EnsureAppFolders(); }

    static std::vector<PngChunk> colourChunks(const std::string& path)
    {
        return readPngChunks(fixtures::readBytes(path), [](const std::string& type) {
            return type == "gAMA" || type == "cHRM" || type == "sRGB";
        });
    }

    fixtures::TempDir m_sources;
    fixtures::TempDir m_outputs;
};

TEST_P(PngColourTest, PaletteOutputsKeepTheColourChunks)
{
    const std::string source = m_sources.path() + "picture.png";
    fixtures::writePosterized(source, 64, 48);
    fixtures::writeBytes(source,
                         replacePngMetadata(fixtures::readBytes(source), GetParam().chunks));
    ASSERT_EQ(colourChunks(source).size(), GetParam().chunks.size());

    for (const bool strip : {false, true}) {
        SCOPED_TRACE(strip ? "stripped" : "kept");
        CompressionSettings settings = CompressionSettings::forBatch(5);
        settings.output.stripMetadata = strip;
        const PictureStepResult result =
            compressPicture(buildPictureItem(source), m_outputs.path(), settings);
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(fixtures::pngColourType(result.outputPath), 3);
        const std::vector<PngChunk> kept = colourChunks(result.outputPath);
        ASSERT_EQ(kept.size(), GetParam().chunks.size());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i].type, GetParam().chunks[i].type);
            EXPECT_EQ(kept[i].data, GetParam().chunks[i].data);
        }
    }
}

// A picture outside the PNG path becomes a JPEG, which states no gamma: its samples are brought to
// the display gamma, so it looks as the source does where the chunk is honoured.
struct GammaCase
{
    const char* name;
    std::uint32_t gamma;  ///< gAMA value (100000 = 1.0); 0: no chunk
    double expectedLevel; ///< the output's mean level, 0..255
};

class JpegGammaTest : public testing::TestWithParam<GammaCase>
{
protected:
    void SetUp() override { EnsureAppFolders(); }

    fixtures::TempDir m_sources;
    fixtures::TempDir m_outputs;
};

TEST_P(JpegGammaTest, SamplesComeOutAtDisplayGamma)
{
    // A flat grey of level 51; ".png8" is no PNG name, so the output is a JPEG.
    const std::string source = m_sources.path() + "grey.png8";
    const Magick::Image grey(Magick::Geometry(32, 32), Magick::Color("rgb(51,51,51)"));
    Magick::Image image(grey);
    image.write("png24:" + source);
    std::vector<PngChunk> chunks;
    if (GetParam().gamma != 0) {
        chunks.push_back({"gAMA", bigEndian(GetParam().gamma)});
    }
    fixtures::writeBytes(source, replacePngMetadata(fixtures::readBytes(source), chunks));

    const PictureStepResult result = compressPicture(buildPictureItem(source), m_outputs.path(),
                                                     CompressionSettings::forBatch(5));
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_TRUE(fixtures::isJpegFile(result.outputPath));
    Magick::Image output = fixtures::readImage(result.outputPath);
    const double level = Magick::ColorRGB(output.pixelColor(16, 16)).red() * 255.0;
    EXPECT_NEAR(level, GetParam().expectedLevel, 3.0);
}

// Level 51 (0.2) stored in linear light is 255 * 0.2^(1 / 2.2) = 122.7 at the display gamma;
// stored at gamma 1.8 it is 255 * 0.2^(1.8 / 2.2) = 68.3.
INSTANTIATE_TEST_SUITE_P(
    Gammas, JpegGammaTest,
    testing::Values(GammaCase{"none", 0, 51.0}, GammaCase{"display", 45455, 51.0},
                    GammaCase{"linear", 100000, 122.7}, GammaCase{"gamma_1_8", 55556, 68.3}),
    [](const testing::TestParamInfo<GammaCase>& info) { return std::string(info.param.name); });

// Primaries far from sRGB's (those of ITU-R BT.2020) with D65 white: the JPEG output's pixels are
// the source's converted to sRGB as the colour management library converts them, unless an sRGB or
// ICC chunk says the samples are to be taken as they are.
constexpr double wideGamut[8] = {0.3127, 0.3290, 0.708, 0.292, 0.170, 0.797, 0.131, 0.046};

std::string chromaticitiesChunk(const double (&xy)[8])
{
    std::string data;
    for (const double value : xy)
        data += bigEndian(static_cast<std::uint32_t>(std::lround(value * 100000)));
    return data;
}

// What the colour management library makes of an 8-bit RGB sample stated in those primaries and
// that gamma, in sRGB.
std::array<double, 3> referenceSrgb(const std::array<int, 3>& rgb, double gamma)
{
    const cmsCIExyY white{wideGamut[0], wideGamut[1], 1.0};
    const cmsCIExyYTRIPLE primaries{{wideGamut[2], wideGamut[3], 1.0},
                                    {wideGamut[4], wideGamut[5], 1.0},
                                    {wideGamut[6], wideGamut[7], 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.0 / gamma);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE source = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform =
        cmsCreateTransform(source, TYPE_RGB_16, srgb, TYPE_RGB_16, INTENT_RELATIVE_COLORIMETRIC, 0);
    const cmsUInt16Number in[3] = {static_cast<cmsUInt16Number>(rgb[0] * 257),
                                   static_cast<cmsUInt16Number>(rgb[1] * 257),
                                   static_cast<cmsUInt16Number>(rgb[2] * 257)};
    cmsUInt16Number out[3] = {};
    cmsDoTransform(transform, in, out, 1);
    cmsDeleteTransform(transform);
    cmsCloseProfile(srgb);
    cmsCloseProfile(source);
    cmsFreeToneCurve(curve);
    return {out[0] / 257.0, out[1] / 257.0, out[2] / 257.0};
}

// The iCCP chunk of a PNG the image library writes with an sRGB profile attached.
PngChunk srgbProfileChunk(const std::string& folder)
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(srgb, nullptr, &size);
    std::string icc(size, '\0');
    cmsSaveProfileToMem(srgb, icc.data(), &size);
    cmsCloseProfile(srgb);
    Magick::Image image(Magick::Geometry(4, 4), Magick::Color("white"));
    image.profile("ICC", Magick::Blob(icc.data(), icc.size()));
    image.write("png24:" + folder + "profiled.png");
    const std::vector<PngChunk> chunks =
        readPngChunks(fixtures::readBytes(folder + "profiled.png"),
                      [](const std::string& type) { return type == "iCCP"; });
    return chunks.empty() ? PngChunk{} : chunks.front();
}

struct WideGamutCase
{
    const char* name;
    std::uint32_t gamma; ///< gAMA value (100000 = 1.0)
    const char* wins;    ///< "sRGB" or "iCCP": a chunk that leaves the samples as they are
};

class JpegWideGamutTest : public testing::TestWithParam<WideGamutCase>
{
protected:
    void SetUp() override { EnsureAppFolders(); }

    fixtures::TempDir m_sources;
    fixtures::TempDir m_outputs;
};

TEST_P(JpegWideGamutTest, SaturatedPixelIsConvertedAsTheColourLibraryDoes)
{
    const std::array<int, 3> sample{200, 60, 40};
    // ".png8" is no PNG name, so the output is a JPEG.
    const std::string source = m_sources.path() + "wide.png8";
    const Magick::Image flat(Magick::Geometry(32, 32),
                             Magick::Color("rgb(" + std::to_string(sample[0]) + "," +
                                           std::to_string(sample[1]) + "," +
                                           std::to_string(sample[2]) + ")"));
    Magick::Image image(flat);
    image.write("png24:" + source);
    std::vector<PngChunk> chunks{{"cHRM", chromaticitiesChunk(wideGamut)},
                                 {"gAMA", bigEndian(GetParam().gamma)}};
    const std::string wins = GetParam().wins;
    if (wins == "sRGB")
        chunks.push_back({"sRGB", std::string(1, '\0')});
    if (wins == "iCCP") {
        chunks.push_back(srgbProfileChunk(m_sources.path()));
        ASSERT_EQ(chunks.back().type, "iCCP");
    }
    fixtures::writeBytes(source, replacePngMetadata(fixtures::readBytes(source), chunks));

    const PictureStepResult result = compressPicture(buildPictureItem(source), m_outputs.path(),
                                                     CompressionSettings::forBatch(0));
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_TRUE(fixtures::isJpegFile(result.outputPath));
    const Magick::ColorRGB pixel = fixtures::readImage(result.outputPath).pixelColor(16, 16);
    const std::array<double, 3> got{pixel.red() * 255, pixel.green() * 255, pixel.blue() * 255};
    const std::array<double, 3> expected =
        wins.empty()
            ? referenceSrgb(sample, GetParam().gamma / 100000.0)
            : std::array<double, 3>{double(sample[0]), double(sample[1]), double(sample[2])};
    if (wins.empty()) {
        // The conversion is far from a no-op, or the test would prove nothing.
        EXPECT_GT(std::abs(expected[0] - sample[0]) + std::abs(expected[1] - sample[1]) +
                      std::abs(expected[2] - sample[2]),
                  30.0);
    }
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], expected[i], 4.0) << "channel " << i;
}

INSTANTIATE_TEST_SUITE_P(Chunks, JpegWideGamutTest,
                         testing::Values(WideGamutCase{"display_gamma", 45455, ""},
                                         WideGamutCase{"linear", 100000, ""},
                                         WideGamutCase{"srgb_chunk_wins", 45455, "sRGB"},
                                         WideGamutCase{"icc_profile_wins", 45455, "iCCP"}),
                         [](const testing::TestParamInfo<WideGamutCase>& info) {
                             return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Chunks, PngColourTest, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<ColourCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

} // namespace
