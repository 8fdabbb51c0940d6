/*
 * Checks quantizePng, which turns a PNG into a palette PNG, by its three results: 1 when the
 * output was written, 0 when readable pixels led to no output, and -1 when the input could not be
 * read as a PNG. The tests work in a temporary folder, then look at the output file, at the item's
 * compressedSize and at standard error, which has to stay empty on failure too. The last test
 * passes in an allocator that fails, to reach the out-of-memory path.
 */
#include "engine/palette_png.h"
#include "engine/palette_png_internal.h"

#include "tests/support/fixtures.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <filesystem>

namespace {

class QuantizePngTest : public testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so no test sees the files of another.
    fixtures::TempDir m_dir;
    std::string in(const std::string& name) const { return m_dir.path() + name; }
};

TEST_F(QuantizePngTest, WritesPaletteKeepingTransparency)
{
    fixtures::writeGradient(in("a.png"), 128, 96, true);
    PictureItem item;
    // The capture starts after the input is written, so it holds just what the call prints.
    // GetCapturedStderr ends it, which has to happen before another capture can begin.
    testing::internal::CaptureStderr();
    EXPECT_EQ(quantizePng(in("a.png"), in("out.png"), 50, &item), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Colour type 3 is the PNG type for palette pictures.
    EXPECT_EQ(fixtures::pngColourType(in("out.png")), 3);
    EXPECT_EQ(item.compressedSize, std::filesystem::file_size(in("out.png")));

    unsigned char* pixels = nullptr;
    unsigned w = 0;
    unsigned h = 0;
    // Asserted because the lines below read through the pointer, which is null if decoding fails.
    ASSERT_EQ(lodepng_decode32_file(&pixels, &w, &h, in("out.png").c_str()), 0u);
    EXPECT_EQ(w, 128u);
    EXPECT_EQ(h, 96u);
    EXPECT_EQ(pixels[3], 0) << "the transparent corner lost its alpha";
    // Four bytes a pixel with alpha last: in 128 x 96 the last pixel has index 12287, so its alpha
    // is byte 49151.
    EXPECT_EQ(pixels[(static_cast<std::size_t>(h) * w - 1) * 4 + 3], 255);
    std::free(pixels);
}

TEST_F(QuantizePngTest, WithoutSnapshotStillWrites)
{
    fixtures::writeGradient(in("a.png"), 32, 32);
    EXPECT_EQ(quantizePng(in("a.png"), in("out.png"), 0, nullptr), 1);
    EXPECT_TRUE(fixtures::isPngFile(in("out.png")));
}

TEST_F(QuantizePngTest, UnreachableQualityGivesZero)
{
    // Noise has far more colours than a palette of at most 256 entries can follow, so quality 70
    // is out of reach.
    fixtures::writeNoise(in("noise.png"), 96, 96);
    PictureItem item;
    testing::internal::CaptureStderr();
    EXPECT_EQ(quantizePng(in("noise.png"), in("out.png"), 70, &item), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(std::filesystem::exists(in("out.png")));
    EXPECT_EQ(item.compressedSize, 0u);
}

TEST_F(QuantizePngTest, UnreadableInputGivesMinusOneAndLeavesOutputAlone)
{
    // JPEG data under a PNG name: the content has to decide, not the extension.
    fixtures::writeJpeg(in("photo.png"), 32, 32, 80);
    fixtures::writeBytes(in("out.png"), "earlier");
    testing::internal::CaptureStderr();
    EXPECT_EQ(quantizePng(in("photo.png"), in("out.png"), 50, nullptr), -1);
    EXPECT_EQ(quantizePng(in("missing.png"), in("out.png"), 50, nullptr), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(fixtures::readBytes(in("out.png")), "earlier");
}

TEST_F(QuantizePngTest, UnwritableOutputGivesZero)
{
    fixtures::writeGradient(in("a.png"), 32, 32);
    const std::string out = in("no-such-folder/out.png");
    testing::internal::CaptureStderr();
    EXPECT_EQ(quantizePng(in("a.png"), out, 50, nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(QuantizePngTest, NonAsciiPathsWork)
{
    fixtures::writeGradient(in("图片 ä.png"), 32, 32);
    EXPECT_EQ(quantizePng(in("图片 ä.png"), in("输出.png"), 50, nullptr), 1);
    EXPECT_EQ(fixtures::pngColourType(in("输出.png")), 3);
}

TEST_F(QuantizePngTest, IndexBufferOutOfMemoryGivesZeroAndWritesNothing)
{
    fixtures::writeGradient(in("a.png"), 64, 48);
    std::size_t asked = 0;
    // Notes the size asked for and returns an empty pointer, as a failed allocation does.
    const auto failing = [&asked](std::size_t size) {
        asked = size;
        return std::unique_ptr<unsigned char[]>();
    };
    RgbaPixels pixels;
    ASSERT_TRUE(decodePngPixels(fixtures::readBytes(in("a.png")), pixels));
    testing::internal::CaptureStderr();
    EXPECT_EQ(palette_png_internal::quantizePixelsWith(pixels, in("out.png"), 50, nullptr, failing),
              0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The buffer holds one palette index byte for each pixel, 3072 for 64 x 48.
    EXPECT_EQ(asked, 64u * 48u);
    EXPECT_FALSE(std::filesystem::exists(in("out.png")));
}

} // namespace
