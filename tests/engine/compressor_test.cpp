/*
 * Runs compressItem and estimateItem on generated pictures and checks the format, size and
 * leftovers of what they write. A test writes a source, builds its record with loadedItem and
 * passes both on; compressItem is also given a separate working copy, while estimateItem is
 * pointed at the source itself. The size returned is compared with the file on disk, which also
 * reveals whether a second JPEG pass took place. The zip folder is shared with code outside the
 * fixture, so its entries are counted before each test and compared afterwards instead of being
 * expected to be zero.
 */
#include "engine/compressor.h"

#include "core/app_folders.h"
#include "core/text_utils.h"
#include "engine/image_ops.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class CompressorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureAppFolders();
        // Taken after the folders are ensured and before the test body runs, so entries that were
        // already there do not count against the test.
        m_zipEntries = fixtures::entryCount(GetZipFolder());
    }

    // The record of a source as the loader leaves it.
    static PictureItem loadedItem(const std::string& source)
    {
        PictureItem item = buildPictureItem(source);
        // Savings are judged against this recorded size, which is why SecondPassTest can steer the
        // result by changing it.
        item.originalSize = fileSize(source);
        item.isLoaded = true;
        return item;
    }

    std::string src(const std::string& name) const { return m_sources.path() + name; }
    std::string out(const std::string& name) const { return m_outputs.path() + name; }
    bool zipFolderClean() const { return fixtures::entryCount(GetZipFolder()) == m_zipEntries; }

    fixtures::TempDir m_sources;
    fixtures::TempDir m_outputs;
    std::size_t m_zipEntries = 0;
};

TEST_F(CompressorTest, PngItemBecomesPalettePng)
{
    fixtures::writePosterized(src("a.png"), 128, 96, true);
    const PictureItem item = loadedItem(src("a.png"));
    makeWorkingCopy(item.sourcePath, src("work.png"), true);
    const std::uint32_t size =
        compressItem(item, src("work.png"), out("a.png"), CompressionSettings::forBatch(5));
    // Colour type 3 is PNG's indexed palette.
    EXPECT_EQ(fixtures::pngColourType(out("a.png")), 3);
    EXPECT_EQ(size, fs::file_size(out("a.png")));
    EXPECT_EQ(fixtures::frameCount(out("a.png")), 1u);
    EXPECT_EQ(item.compressedSize, 0u) << "the caller's record must stay untouched";
}

TEST_F(CompressorTest, PngOutOfPaletteReachBecomesFullColourPng)
{
    // Noise of 96 by 96 gives 9216 pixels, with far more colours than the 256 a PNG palette can
    // hold.
    fixtures::writeNoise(src("noise.png"), 96, 96);
    const PictureItem item = loadedItem(src("noise.png"));
    makeWorkingCopy(item.sourcePath, src("work.png"), true);
    // Capturing has to start before the call. The whole of stderr is compared, so one extra line
    // from anywhere would fail the test.
    testing::internal::CaptureStderr();
    const std::uint32_t size =
        compressItem(item, src("work.png"), out("noise.png"), CompressionSettings::forBatch(0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Quantization failed\n");
    const int colourType = fixtures::pngColourType(out("noise.png"));
    // Type 2 is full colour without alpha and type 6 is full colour with it; either shows that the
    // palette was given up.
    EXPECT_TRUE(colourType == 2 || colourType == 6) << colourType;
    EXPECT_EQ(size, fs::file_size(out("noise.png")));
}

TEST_F(CompressorTest, PngWorkingCopyThePalettePathCannotReadBecomesJpegUnderPngName)
{
    fixtures::writeGradient(src("a.png"), 64, 48);
    const PictureItem item = loadedItem(src("a.png"));
    fixtures::writeJpeg(src("png-with-jpeg-data.png"), 64, 48, 90);
    // Puts a file in the way under the output name, so the fallback has to replace it. The count
    // of 1 at the end then covers both the replaced file and the temporary one.
    fixtures::writeBytes(out("a.png"), "earlier result");
    const std::uint32_t size = compressItem(item, src("png-with-jpeg-data.png"), out("a.png"),
                                            CompressionSettings::forBatch(5));
    EXPECT_TRUE(fixtures::isJpegFile(out("a.png")));
    EXPECT_EQ(size, fs::file_size(out("a.png")));
    EXPECT_EQ(fixtures::entryCount(m_outputs.path()), 1u) << "the temporary JPEG was left behind";
}

struct SecondPassCase
{
    const char* name;
    int level;
    // Signed and 64 bits wide so that -1 can stand beside every 32-bit size.
    std::int64_t originalSize; ///< -1: the source's real size
    bool png;
    bool expectSecondPass;
};

void PrintTo(const SecondPassCase& c, std::ostream* os)
{
    *os << c.name;
}

// CompressorTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SecondPassTest : public CompressorTest, public testing::WithParamInterface<SecondPassCase>
{
};

// After a second pass the reported size is the lossless temporary file's, not the final JPEG's.
TEST_P(SecondPassTest, HappensOnlyForSmallSavingsAtLowQuality)
{
    const SecondPassCase& c = GetParam();
    const std::string name = c.png ? "p.png" : "p.jpg";
    if (c.png) {
        fixtures::writeGradient(src(name), 64, 64);
    } else {
        fixtures::writeJpeg(src(name), 64, 64, 95);
    }
    PictureItem item = loadedItem(src(name));
    if (c.originalSize >= 0) {
        // Changes the record alone and leaves the file as it is. With 5000000 the result looks
        // like a large saving, and with 1 it looks larger than its source.
        item.originalSize = static_cast<std::uint32_t>(c.originalSize);
    }
    const std::string work = src(c.png ? "work.png" : "work.jpg");
    makeWorkingCopy(item.sourcePath, work, c.png);
    const std::string output = out(item.outputName);
    const std::uint32_t size =
        compressItem(item, work, output, CompressionSettings::forBatch(c.level));
    EXPECT_TRUE(c.png ? fixtures::isPngFile(output) : fixtures::isJpegFile(output));
    // A mismatch is the sign of a second pass: the returned size then belongs to the temporary
    // file, whereas after a single pass it equals the output's.
    EXPECT_EQ(size != fs::file_size(output), c.expectSecondPass);
    EXPECT_TRUE(zipFolderClean());
}

// Levels 20 and 21 sit on either side of the threshold with the same picture. The PNG case has the
// level and size that trigger a second pass for a JPEG, so only its format can prevent one.
INSTANTIATE_TEST_SUITE_P(Cases, SecondPassTest,
                         testing::Values(SecondPassCase{"level20SmallSaving", 20, -1, false, false},
                                         SecondPassCase{"level21SmallSaving", 21, -1, false, true},
                                         SecondPassCase{"level90SmallSaving", 90, -1, false, true},
                                         SecondPassCase{"level21LargeSaving", 21, 5000000, false,
                                                        false},
                                         SecondPassCase{"level90ResultLarger", 90, 1, false, true},
                                         SecondPassCase{"level90PngNever", 90, 1, true, false}),
                         [](const testing::TestParamInfo<SecondPassCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CompressorTest, EstimateLargerThanSourceIsTheSource)
{
    // The source is already at quality 5, so encoding it again at level 0 gives a larger file and
    // the estimate falls back to the source's own bytes.
    fixtures::writeJpeg(src("tiny.jpg"), 64, 64, 5);
    const PictureItem item = loadedItem(src("tiny.jpg"));
    estimateItem(item, item.sourcePath, out("estimate.jpg"), CompressionSettings::forBatch(0));
    EXPECT_TRUE(fixtures::sameBytes(out("estimate.jpg"), src("tiny.jpg")));
    EXPECT_TRUE(zipFolderClean());
}

TEST_F(CompressorTest, EstimateOfPngIsPalettePng)
{
    // The upper-case extension checks that the PNG path is chosen regardless of letter case.
    fixtures::writePosterized(src("B.PNG"), 200, 150, true);
    const PictureItem item = loadedItem(src("B.PNG"));
    const std::uint64_t size =
        estimateItem(item, item.sourcePath, out("estimate.png"), CompressionSettings::forBatch(5));
    EXPECT_EQ(fixtures::pngColourType(out("estimate.png")), 3);
    EXPECT_EQ(size, fs::file_size(out("estimate.png")));
    EXPECT_LT(size, item.originalSize);
    EXPECT_TRUE(zipFolderClean());
}

TEST_F(CompressorTest, EstimateOfUnreadableSourceRaisesAndCleansUp)
{
    fixtures::writeBytes(src("broken.jpg"), "no picture here");
    const PictureItem item = loadedItem(src("broken.jpg"));
    EXPECT_THROW(
        estimateItem(item, item.sourcePath, out("estimate.jpg"), CompressionSettings::forBatch(5)),
        std::exception);
    // Checked after the exception has left estimateItem, so temporary files must be removed on the
    // failure path too.
    EXPECT_TRUE(zipFolderClean());
}

} // namespace
