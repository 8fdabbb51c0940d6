#include "engine/compressor.h"
#include "engine/output_options.h"
#include "engine/picture_step.h"

#include "core/app_folders.h"
#include "core/text_utils.h"
#include "engine/image_ops.h"
#include "engine/similarity.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>

namespace fs = std::filesystem;

namespace {

struct Source
{
    const char* name;
    std::function<void(const std::string&)> make;
};

void PrintTo(const Source& source, std::ostream* out)
{
    *out << source.name;
}

// A small noisy JPEG saves 20 KB or less at every level: from level 21 on it gets the second
// pass, whose lossless copy is far larger than the source.
void writeSmallNoisyJpeg(const std::string& path)
{
    const std::string png = path + ".png";
    fixtures::writeNoise(png, 64, 64);
    makeWorkingCopy(png, path, false);
    fs::remove(png);
}

const Source sources[] = {
    {"small-noisy.jpg", writeSmallNoisyJpeg},
    {"photo.jpg", [](const std::string& path) { fixtures::writeJpeg(path, 300, 200, 95); }},
    {"posterized.png",
     [](const std::string& path) { fixtures::writePosterized(path, 120, 90, true); }},
    {"noise.png", [](const std::string& path) { fixtures::writeNoise(path, 48, 48); }},
    {"clear.webp",
     [](const std::string& path) { fixtures::writeGradient(path, 60, 40, true, "webp"); }},
    {"logo.gif",
     [](const std::string& path) { fixtures::writeGradient(path, 60, 40, true, "gif"); }},
};

std::string testName(const char* name)
{
    std::string text = name;
    for (char& c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            c = '_';
        }
    }
    return text;
}

class EstimateAndBatchTest : public testing::TestWithParam<std::tuple<Source, int>>
{
protected:
    void SetUp() override { EnsureAppFolders(); }

    fixtures::TempDir m_dir;
};

// The size a row shows before the run is the size the run writes, at every level (70, 80 and 90
// included, where an estimate once used a mapping of its own).
TEST_P(EstimateAndBatchTest, EstimateIsWhatTheBatchWrites)
{
    const auto& [source, level] = GetParam();
    const std::string path = m_dir.path() + source.name;
    source.make(path);
    PictureItem item = buildPictureItem(path);
    item.originalSize = fileSize(path);
    item.isLoaded = true;

    const PictureStepResult batch =
        compressPicture(item, m_dir.path(), CompressionSettings::forBatch(level));
    ASSERT_TRUE(batch.ok()) << batch.error;
    EXPECT_EQ(batch.finalSize, fs::file_size(batch.outputPath));

    // The file-based estimate makes the item's own output format; a source kept in its own,
    // smaller, format is the make step's choice, which the estimate below follows.
    if (extensionOf(batch.outputPath) == extensionOf(item.outputName)) {
        const std::string scratch = m_dir.path() + "estimate." + extensionOf(item.outputName);
        const std::uint64_t size =
            estimateItem(item, path, scratch, CompressionSettings::forBatch(level));
        EXPECT_EQ(size, batch.finalSize);
        EXPECT_TRUE(fixtures::sameBytes(scratch, batch.outputPath));
    }

    MemoryBudget budget(defaultMemoryBudget());
    const EstimateResult estimate =
        estimatePicture(item, CompressionSettings::forBatch(level), budget);
    ASSERT_TRUE(estimate.ok()) << estimate.error;
    EXPECT_EQ(estimate.size, batch.finalSize);
    // The figure is that of the very file the run publishes, measured from the luma its JPEG
    // stores (or its PNG's 8-bit samples) rather than from the picture the library decodes: the
    // two differ by up to 0.002 at the lowest qualities, where clipped colours change the luma.
    EXPECT_NEAR(estimate.similarity, lumaSimilarity(path, batch.outputPath), 0.005);
}

// At the lightest level the output is close to its source, transparent areas included (both are
// compared as laid on white); at any level the figure stays a similarity.
TEST_P(EstimateAndBatchTest, FigureOfTheEstimate)
{
    const auto& [source, level] = GetParam();
    const std::string path = m_dir.path() + source.name;
    source.make(path);
    PictureItem item = buildPictureItem(path);
    MemoryBudget budget(defaultMemoryBudget());

    const EstimateResult lightest = estimatePicture(item, CompressionSettings::forBatch(0), budget);
    ASSERT_TRUE(lightest.ok()) << lightest.error;
    EXPECT_GT(lightest.similarity, 0.9);
    EXPECT_LE(lightest.similarity, 1.0 + 1e-6);

    const EstimateResult estimate =
        estimatePicture(item, CompressionSettings::forBatch(level), budget);
    ASSERT_TRUE(estimate.ok()) << estimate.error;
    EXPECT_GT(estimate.similarity, 0.0);
    EXPECT_LE(estimate.similarity, 1.0 + 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Pictures, EstimateAndBatchTest,
                         testing::Combine(testing::ValuesIn(sources),
                                          testing::Values(5, 20, 21, 50, 70, 80, 90)),
                         [](const testing::TestParamInfo<std::tuple<Source, int>>& info) {
                             return testName(std::get<0>(info.param).name) + "_level" +
                                    std::to_string(std::get<1>(info.param));
                         });

class TransparencyTest : public testing::TestWithParam<const char*>
{
protected:
    void SetUp() override { EnsureAppFolders(); }

    fixtures::TempDir m_dir;
};

double lightness(const Magick::Image& image, std::size_t x, std::size_t y)
{
    const Magick::ColorRGB colour = image.pixelColor(x, y);
    return (colour.red() + colour.green() + colour.blue()) / 3.0;
}

// JPEG keeps no transparency: transparent areas come out white, as on a page, never black.
TEST_P(TransparencyTest, TransparentAreasTurnWhiteInJpegOutputs)
{
    const std::string format = GetParam();
    const std::string path = m_dir.path() + "clear." + format;
    fixtures::writeGradient(path, 64, 48, true, format);
    PictureItem item = buildPictureItem(path);
    item.originalSize = fileSize(path);
    item.isLoaded = true;

    for (const int level : {0, 50}) {
        SCOPED_TRACE(level);
        // Asked as JPEG: a small source of its own format would be kept as the smaller file.
        CompressionSettings settings = CompressionSettings::forBatch(level);
        settings.output.format = OutputFormat::Jpeg;
        const PictureStepResult result = compressPicture(item, m_dir.path(), settings);
        ASSERT_TRUE(result.ok()) << result.error;
        ASSERT_TRUE(fixtures::isJpegFile(result.outputPath));
        const Magick::Image output = fixtures::readImage(result.outputPath);
        // The top-left quarter is transparent in the source; the rest is an opaque gradient.
        EXPECT_GT(lightness(output, 4, 4), 0.95);
        EXPECT_LT(lightness(output, 40, 4), 0.9);
        fs::remove(result.outputPath);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, TransparencyTest,
                         testing::Values("webp", "gif", "tga", "psd", "ico"));

} // namespace
