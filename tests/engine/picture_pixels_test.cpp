/*
 * Decodes pictures that each test writes into a temporary folder and checks the RGBA bytes that
 * come back. A region must equal, byte for byte, the same rectangle cut out of a whole decode of
 * the same file, for each pairing of stored form and region. HEIC and AVIF are instead held to a
 * mean difference from a JPEG of the same picture, since both sides lose detail on their own. The
 * decode calls charge a MemoryBudget that the test creates, and the region test also requires it
 * to be back at zero afterwards.
 */
#include "engine/picture_pixels.h"

#include "engine/heif_codec.h"
#include "engine/image_ops.h"
#include "engine/memory_budget.h"
#include "engine/picture_io.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Neither side is a multiple of 16 (700 = 43 * 16 + 12, 500 = 31 * 16 + 4), so the last JPEG
// blocks of a row and of a column are only partly picture. The region table relies on these sizes.
constexpr int pictureColumns = 700;
constexpr int pictureRows = 500;

struct StoredAs
{
    const char* name;
    const char* file;
    Magick::InterlaceType interlace;
    bool gray;
};

struct RegionCase
{
    const char* name;
    // Left, top, columns, rows as requested, before clipping. CrossingBottomRight asks for 200 by
    // 100 at 650, 470, where only 700 - 650 = 50 columns and 500 - 470 = 30 rows are left.
    PixelRegion region;
    std::size_t columns; ///< after clipping to the picture
    std::size_t rows;
};

PicturePixels exportAll(Magick::Image image)
{
    PicturePixels pixels;
    pixels.columns = image.columns();
    pixels.rows = image.rows();
    // The buffer must have its full size before the export, which writes through a bare pointer:
    // four bytes a pixel and no padding between rows, so 700 by 500 takes 1,400,000 bytes.
    pixels.rgba.resize(pixels.columns * pixels.rows * 4);
    image.write(0, 0, pixels.columns, pixels.rows, "RGBA", Magick::CharPixel, pixels.rgba.data());
    return pixels;
}

class RegionDecodeTest : public testing::TestWithParam<std::tuple<StoredAs, RegionCase>>
{
protected:
    fixtures::TempDir m_folder;
};

TEST_P(RegionDecodeTest, RegionHoldsTheWholePicturesPixelsThere)
{
    const auto& [stored, region] = GetParam();
    const std::string path = m_folder.path() + stored.file;
    {
        Magick::Image image(Magick::Geometry(pictureColumns, pictureRows), "white");
        // Plasma is a random fractal that takes its size from the image's geometry. The pixels
        // differ from run to run, so the expected values come from decoding the stored file and
        // not from constants.
        image.read("plasma:green-purple");
        image.depth(8);
        if (stored.gray)
            image.type(Magick::GrayscaleType);
        image.interlaceType(stored.interlace);
        image.quality(85);
        image.write(path);
    }
    const PicturePixels whole = exportAll(fixtures::readImage(path));
    MemoryBudget budget(std::uint64_t(1) << 30);

    const PicturePixels part = decodeRegion(path, region.region, budget);

    // These must stop the test on a mismatch: the loop below uses the sizes to walk both buffers
    // and would run past the end of one with wrong values.
    ASSERT_EQ(part.columns, region.columns);
    ASSERT_EQ(part.rows, region.rows);
    for (std::size_t row = 0; row < part.rows; ++row) {
        // The region's row moved into the whole picture. For Inside, row 0 starts at (77 * 700 +
        // 101) * 4 = byte 216004.
        const std::uint8_t* expected =
            whole.rgba.data() +
            ((region.region.top + row) * whole.columns + region.region.left) * 4;
        const std::uint8_t* actual = part.rgba.data() + row * part.columns * 4;
        ASSERT_TRUE(std::equal(actual, actual + part.columns * 4, expected)) << "row " << row;
    }
    // The decoded part is still alive here, so its pixels must not stay charged to the budget once
    // the call has returned.
    EXPECT_EQ(budget.inUse(), 0u);
}

const StoredAs storedAs[] = {
    {"BaselineJpeg", "photo.jpg", Magick::NoInterlace, false},
    {"ProgressiveJpeg", "photo.jpg", Magick::PlaneInterlace, false},
    {"GrayJpeg", "gray.jpg", Magick::NoInterlace, true},
    {"Png", "picture.png", Magick::NoInterlace, false},
};

// Offsets off the JPEG's 16-pixel blocks on purpose.
const RegionCase regions[] = {
    {"Inside", {101, 77, 230, 150}, 230, 150},
    {"TopLeftCorner", {0, 0, 64, 40}, 64, 40},
    {"OnBlockEdges", {64, 32, 128, 64}, 128, 64},
    {"CrossingBottomRight", {650, 470, 200, 100}, 50, 30},
    {"OneRow", {3, 499, 400, 1}, 400, 1},
};

// Four stored forms times five regions give 20 tests, each with its own fixture and folder, so the
// two forms named photo.jpg never meet.
INSTANTIATE_TEST_SUITE_P(Pictures, RegionDecodeTest,
                         testing::Combine(testing::ValuesIn(storedAs), testing::ValuesIn(regions)),
                         [](const auto& info) {
                             // GoogleTest wants unique names made of letters and digits, hence the
                             // plain joining, as in BaselineJpegInside.
                             return std::string(std::get<0>(info.param).name) +
                                    std::get<1>(info.param).name;
                         });

TEST(FittedDecodeTest, SmallPictureKeepsItsPixelsAndLargeOneFitsThePreview)
{
    fixtures::TempDir folder;
    const std::string small = folder.path() + "small.png";
    const std::string large = folder.path() + "large.jpg";
    fixtures::writeGradient(small, 120, 80);
    fixtures::writeJpeg(large, 4000, 3000, 90);
    MemoryBudget budget(std::uint64_t(1) << 30);

    const PicturePixels smallPixels = decodeFitted(small, budget);
    EXPECT_EQ(smallPixels.rgba, exportAll(fixtures::readImage(small)).rgba);

    const PicturePixels largePixels = decodeFitted(large, budget);
    // The 4:3 shape is kept to the nearest pixel: 3000 * 393 / 4000 is 294.75, and 4000 * 295 /
    // 3000 is 393.3.
    EXPECT_EQ(largePixels.columns, 393u);
    EXPECT_EQ(largePixels.rows, 295u);
}

TEST(FittedDecodeTest, UnreadablePictureThrows)
{
    fixtures::TempDir folder;
    const std::string broken = folder.path() + "broken.jpg";
    // The leading bytes are those of a JPEG, so a look at the signature alone would accept the
    // file; the failure has to come from reading what follows.
    fixtures::writeBytes(broken, "\xff\xd8\xff not a picture");
    MemoryBudget budget(std::uint64_t(1) << 30);
    EXPECT_ANY_THROW(decodeFitted(broken, budget));
    EXPECT_ANY_THROW(decodeRegion(broken, {0, 0, 10, 10}, budget));
}

} // namespace

namespace {

// The mean absolute difference of two pictures' RGB samples of the same size, 0 to 255.
double meanDifference(const PicturePixels& a, const PicturePixels& b)
{
    double total = 0;
    std::size_t samples = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        // Every fourth byte is alpha. Counting it would dilute the result: colour differences of
        // 4, 4, 4 beside equal alpha would average 3 instead of 4.
        if (i % 4 != 3) {
            total += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
            ++samples;
        }
    }
    // With nothing to compare, the largest possible difference is returned, so an empty decode
    // fails the callers' upper bound instead of dividing by zero.
    return samples == 0 ? 255.0 : total / static_cast<double>(samples);
}

class HeifColoursTest : public testing::TestWithParam<bool>
{
protected:
    /// A gradient of the size, read back as the image library holds it.
    static Magick::Image gradient(const fixtures::TempDir& dir, std::size_t width,
                                  std::size_t height)
    {
        fixtures::writeGradient(dir.path() + "gradient.png", width, height);
        return fixtures::readImage(dir.path() + "gradient.png");
    }

    /// The picture written as AVIF or HEIC, as the test's parameter says; returns the path.
    static std::string writeHeif(const fixtures::TempDir& dir, const Magick::Image& picture,
                                 int quality)
    {
        // GetParam is static in GoogleTest, which lets this static helper call it, but it has a
        // value only while a parameterised test runs. True selects AVIF, false HEIC.
        const std::string heif = dir.path() + (GetParam() ? "picture.avif" : "picture.heic");
        fixtures::writeBytes(heif, encodeHeif(picture, GetParam(), quality, HeifMetadata{}, heif));
        return heif;
    }
};

// A HEIC or AVIF original shows in the colours a JPEG of the same picture shows, in the fitted
// preview and in a region at full resolution.
TEST_P(HeifColoursTest, PixelsMatchTheSamePictureAsJpeg)
{
    fixtures::TempDir dir;
    const Magick::Image picture = gradient(dir, 120, 80);
    const std::string heif = writeHeif(dir, picture, 95);
    const std::string jpeg = dir.path() + "picture.jpg";
    fixtures::writeBytes(jpeg, encodeImageBytes(picture, "jpg", 95, jpeg));
    MemoryBudget budget(std::uint64_t(1) << 30);

    const PicturePixels heifFitted = decodeFitted(heif, budget);
    const PicturePixels jpegFitted = decodeFitted(jpeg, budget);
    ASSERT_EQ(heifFitted.columns, jpegFitted.columns);
    ASSERT_EQ(heifFitted.rows, jpegFitted.rows);
    EXPECT_LT(meanDifference(heifFitted, jpegFitted), 4.0);

    // Ends at column 70 and row 50, well inside 120 by 80, so no clipping takes part in the
    // comparison.
    const PixelRegion region{10, 10, 60, 40};
    EXPECT_LT(
        meanDifference(decodeRegion(heif, region, budget), decodeRegion(jpeg, region, budget)),
        4.0);
}

// Read on several threads at once, as the preview, the details and the estimates do, a HEIC or
// AVIF picture comes out whole every time.
TEST_P(HeifColoursTest, ReadsSideBySideGiveWholePictures)
{
    fixtures::TempDir dir;
    const std::string heif = writeHeif(dir, gradient(dir, 400, 300), 90);
    // The three readers share this one budget. The shift is done in 64 bits because 1 << 31 does
    // not fit a signed 32-bit int.
    MemoryBudget budget(std::uint64_t(1) << 31);
    // The threads only count, and the check runs on the test's own thread after the joins. The
    // count is atomic because several readers may raise it at once.
    std::atomic<int> broken = 0;
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 3; ++reader) {
        readers.emplace_back([&] {
            for (int read = 0; read < 4; ++read) {
                const PicturePixels pixels = decodeFitted(heif, budget);
                // The gradient is expected to be opaque, so an alpha other than 255 marks pixels
                // that were not filled in. Leaving at the first one counts a picture once, at most
                // 3 * 4 = 12 in all.
                for (std::size_t alpha = 3; alpha < pixels.rgba.size(); alpha += 4) {
                    if (pixels.rgba[alpha] != 255) {
                        ++broken;
                        break;
                    }
                }
            }
        });
    }
    // The readers hold references to the path, the budget and the counter, so they must end before
    // the count is read and those locals go away.
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(broken, 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, HeifColoursTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "avif" : "heic";
                         });

} // namespace
