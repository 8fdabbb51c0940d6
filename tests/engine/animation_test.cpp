// Animated pictures are compressed to their first frame, and the result says the source had more.
#include "core/app_folders.h"
#include "engine/frame_count.h"
#include "engine/memory_budget.h"
#include "engine/picture_step.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The format is kept apart from the name so that a file's extension can disagree with its content.
// The frames value is both the number written and the number the tests expect back.
struct Animation
{
    const char* name;
    const char* format;
    int frames;
};

class AnimationTest : public testing::TestWithParam<Animation>
{
protected:
    void SetUp() override
    {
        EnsureAppFolders();
        // The name is appended without a separator, so path() has to end in one.
        m_source = m_sources.path() + GetParam().name;
        fixtures::writeAnimation(m_source, GetParam().frames, GetParam().format);
    }

    fixtures::TempDir m_sources;
    fixtures::TempDir m_outputs;
    std::string m_source;
};

TEST_P(AnimationTest, CountsTheFramesTheLibraryReads)
{
    EXPECT_EQ(animationFrames(fixtures::readBytes(m_source)), fixtures::frameCount(m_source));
}

TEST_P(AnimationTest, BatchWritesTheFirstFrameAndSaysHowManyThereWere)
{
    const PictureStepResult result = compressPicture(buildPictureItem(m_source), m_outputs.path(),
                                                     CompressionSettings::forBatch(5));
    ASSERT_TRUE(result.ok()) << result.error;
    // sourceFrames describes the input and frameCount the output, so animated.webp must give 4
    // here and 1 on the next line.
    EXPECT_EQ(result.sourceFrames, static_cast<std::size_t>(GetParam().frames));
    EXPECT_EQ(fixtures::frameCount(result.outputPath), 1u);
    // The first frame is the blue one.
    const Magick::ColorRGB pixel = fixtures::readImage(result.outputPath).pixelColor(16, 12);
    // Channels run from 0 to 1. The bounds are loose because lossy encoding or a reduced palette
    // may shift the colour, and the red limit also rules out white.
    EXPECT_GT(pixel.blue(), 0.8);
    EXPECT_LT(pixel.red(), 0.2);
}

TEST_P(AnimationTest, EstimateSaysHowManyFramesThereWere)
{
    MemoryBudget budget(defaultMemoryBudget());
    const EstimateResult result =
        estimatePicture(buildPictureItem(m_source), CompressionSettings::forBatch(5), budget);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.sourceFrames, static_cast<std::size_t>(GetParam().frames));
}

INSTANTIATE_TEST_SUITE_P(Pictures, AnimationTest,
                         testing::Values(Animation{"still.gif", "gif", 1},
                                         Animation{"animated.gif", "gif", 3},
                                         Animation{"still.webp", "webp", 1},
                                         Animation{"animated.webp", "webp", 4},
                                         // Named by neither format: the content decides.
                                         Animation{"animated-gif.bmp", "gif", 2}),
                         [](const testing::TestParamInfo<Animation>& info) {
                             // GoogleTest wants unique names of letters, digits and underscores,
                             // so animated-gif.bmp becomes animated_gif_bmp, still distinct from
                             // animated_gif. The cast is needed because isalnum is undefined for
                             // negative char values.
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

// Damaged or cut-short files are counted as far as they go, never past their end.
struct Bytes
{
    const char* name;
    std::string bytes;
    std::size_t frames;
};

class FrameCountBytesTest : public testing::TestWithParam<Bytes>
{
};

TEST_P(FrameCountBytesTest, CountsWithoutReadingPastTheEnd)
{
    EXPECT_EQ(animationFrames(GetParam().bytes), GetParam().frames);
}

// A GIF screen without colour table, then two image descriptors with one-byte data each.
const std::string screen = std::string("GIF89a\x02\0\x02\0\0\0\0", 13);
// The explicit length keeps the zero bytes, at which a plain literal would end the string.
const std::string frame = std::string("\x2C\0\0\0\0\x02\0\x02\0\0\x02\x01\x44\0", 14);

// A frame counts once its descriptor has begun: substr(0, 5) keeps 5 of the descriptor's 10 bytes
// and the total is still 2. In huge_colour_table the flags announce 256 entries of 3 bytes, 768 in
// all, though the data ends after 13 bytes. The chunk case claims 0xFFFFFFFF bytes in a 20-byte
// file. Both must give 1, as must input that is no picture.
INSTANTIATE_TEST_SUITE_P(
    Damaged, FrameCountBytesTest,
    testing::Values(Bytes{"empty", "", 1}, Bytes{"signature_only", "GIF89a", 1},
                    Bytes{"two_frames", screen + frame + frame + ";", 2},
                    Bytes{"second_frame_cut_short", screen + frame + frame.substr(0, 5), 2},
                    Bytes{"huge_colour_table", std::string("GIF89a\x02\0\x02\0\xFF\0\0", 13), 1},
                    Bytes{"webp_chunk_longer_than_file",
                          std::string("RIFF\0\0\0\0WEBPANMF\xFF\xFF\xFF\xFF", 20), 1},
                    Bytes{"not_a_picture", "RIFF1234WAVEfmt ", 1}),
    [](const testing::TestParamInfo<Bytes>& info) { return std::string(info.param.name); });

} // namespace
