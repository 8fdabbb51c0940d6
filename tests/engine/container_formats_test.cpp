// Pictures in HEIF containers (HEIC, AVIF) are accepted where the library reads them, and their
// outputs carry only the photo's own information.
#include "core/app_folders.h"
#include "engine/formats.h"
#include "engine/output_options.h"
#include "engine/picture_step.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ContainerFormatTest : public testing::TestWithParam<const char*>
{
protected:
    void SetUp() override { EnsureAppFolders(); }

    fixtures::TempDir m_sources;
    fixtures::TempDir m_outputs;
};

TEST_P(ContainerFormatTest, CompressesToJpegWithoutMadeUpInformation)
{
    const std::string source = m_sources.path() + "photo." + GetParam();
    fixtures::writeGradient(source, 96, 64, false, GetParam());
    ASSERT_TRUE(isSupportedExtension(source));
    PictureItem item = buildPictureItem(source);

    // Asked as JPEG: a small source of its own format would be kept as the smaller file.
    CompressionSettings settings = CompressionSettings::forBatch(5);
    settings.output.format = OutputFormat::Jpeg;
    const PictureStepResult result = compressPicture(item, m_outputs.path(), settings);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_TRUE(fixtures::isJpegFile(result.outputPath));
    const Magick::Image output = fixtures::readImage(result.outputPath);
    EXPECT_EQ(output.columns(), 96u);
    EXPECT_EQ(output.rows(), 64u);
    // The container's description as a video (file name, MIME type) is no information of the
    // photo's.
    const std::string bytes = fixtures::readBytes(result.outputPath);
    EXPECT_EQ(bytes.find("MemIo"), std::string::npos);
    EXPECT_EQ(bytes.find("video/quicktime"), std::string::npos);
    EXPECT_EQ(bytes.find("xmpmeta"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Formats, ContainerFormatTest, testing::Values("heic", "avif"));

} // namespace
