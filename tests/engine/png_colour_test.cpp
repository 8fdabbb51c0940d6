// PNG colour chunks tell a viewer how the samples map to colours; outputs keep them.
#include "core/app_folders.h"
#include "engine/picture_step.h"
#include "engine/png_chunks.h"
#include "tests/support/fixtures.h"

#include <Magick++.h>
#include <gtest/gtest.h>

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
