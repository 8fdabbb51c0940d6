/*
 * Runs the picture operations on small files made on the spot and checks what reaches the disk:
 * format, size, frame count and pixels. Working copies, encoding and conversion are tried with
 * names that contradict the content or the call, with unusable input, and with input that only
 * draws warnings. The other tests follow readPictureDetails, comparing the facts it returns with
 * the file and the preview it writes with the expected size and transparency. Each test makes its
 * own temporary folder and its own sources, so none depends on another having run.
 */
#include "engine/image_ops.h"

#include "engine/picture_io.h"
#include "tests/support/fixtures.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ImageOpsTest : public testing::Test
{
protected:
    fixtures::TempDir m_dir;
    // The name is appended as it is, so the folder's path has to end with a slash.
    std::string at(const std::string& name) const { return m_dir.path() + name; }
};

TEST_F(ImageOpsTest, GifWorkingCopyKeepsOnlyTheFirstFrame)
{
    fixtures::writeGif(at("anim.gif"), 3);
    // Makes sure that the source is really animated; with a single frame the last check would
    // prove nothing.
    ASSERT_EQ(fixtures::frameCount(at("anim.gif")), 3u);
    makeWorkingCopy(at("anim.gif"), at("anim.jpg"), false);
    EXPECT_TRUE(fixtures::isJpegFile(at("anim.jpg")));
    EXPECT_EQ(fixtures::frameCount(at("anim.jpg")), 1u);
}

TEST_F(ImageOpsTest, SourceIsReadByContentAndWrittenByDestinationName)
{
    // PNG bytes under a .jpg name: a reader that went by the extension would fail on them.
    fixtures::writeGradient(at("really-png.jpg"), 40, 30, false, "png");
    ASSERT_TRUE(fixtures::isPngFile(at("really-png.jpg")));
    makeWorkingCopy(at("really-png.jpg"), at("copy.jpg"), false);
    EXPECT_TRUE(fixtures::isJpegFile(at("copy.jpg")));
    makeWorkingCopy(at("really-png.jpg"), at("copy.png"), true);
    EXPECT_TRUE(fixtures::isPngFile(at("copy.png")));
}

TEST_F(ImageOpsTest, OutputNameDecidesTheFormat)
{
    fixtures::writeJpeg(at("in.jpg"), 40, 30, 90);
    PictureItem item;
    // A .png name makes even encodeJpeg write a PNG, and encodePng below writes a JPEG for a .jpg
    // name. Callers therefore have to choose the output's extension with care.
    encodeJpeg(at("in.jpg"), at("out.png"), 50, &item);
    EXPECT_TRUE(fixtures::isPngFile(at("out.png")));
    EXPECT_EQ(item.compressedSize, fs::file_size(at("out.png")));

    // The same item is passed again, so the size from this call has to replace the one left by the
    // first.
    encodePng(at("in.jpg"), at("out.jpg"), 50, &item);
    EXPECT_TRUE(fixtures::isJpegFile(at("out.jpg")));
    EXPECT_EQ(item.compressedSize, fs::file_size(at("out.jpg")));
}

TEST_F(ImageOpsTest, LowerQualityGivesSmallerJpeg)
{
    // Noise has detail everywhere, so lowering the quality has plenty to discard and the sizes
    // differ clearly.
    fixtures::writeNoise(at("noise.png"), 64, 64);
    encodeJpeg(at("noise.png"), at("q70.jpg"), 70, nullptr);
    encodeJpeg(at("noise.png"), at("q10.jpg"), 10, nullptr);
    EXPECT_LT(fs::file_size(at("q10.jpg")), fs::file_size(at("q70.jpg")));
}

TEST_F(ImageOpsTest, ErrorsAreRaisedWhereTheyMustBe)
{
    fixtures::writeBytes(at("broken.jpg"), "not a picture at all");
    EXPECT_THROW(makeWorkingCopy(at("missing.png"), at("w.png"), true), std::exception);
    EXPECT_THROW(encodeJpeg(at("broken.jpg"), at("o.jpg"), 50, nullptr), std::exception);
    // The source is valid this time, which leaves the missing folder as the only cause of the
    // error.
    fixtures::writeJpeg(at("in.jpg"), 16, 16, 90);
    EXPECT_THROW(encodePng(at("in.jpg"), at("no-folder/o.png"), 50, nullptr), std::exception);
}

TEST_F(ImageOpsTest, ConvertReportsFailureWithoutOutput)
{
    // Unlike the calls in the test above, convertImage answers false for a missing source; an
    // exception leaving it would fail this test.
    EXPECT_FALSE(convertImage(at("missing.png"), at("out.jpg"), "jpg", 50));
    EXPECT_FALSE(fs::exists(at("out.jpg")));
    fixtures::writeGradient(at("in.png"), 20, 20);
    EXPECT_TRUE(convertImage(at("in.png"), at("out.jpg"), "jpg", 50));
    EXPECT_TRUE(fixtures::isJpegFile(at("out.jpg")));
}

TEST_F(ImageOpsTest, WarningsDoNotEndAnOperation)
{
    fixtures::writeGradient(at("warn.png"), 24, 24);
    fixtures::addBadTextChunk(at("warn.png"));
    {
        // The fixture really makes the library complain when asked to.
        const std::string bytes = fixtures::readBytes(at("warn.png"));
        Magick::Image loud;
        // Magick++ throws warnings as exceptions too. The operations below read the same file and
        // have to carry on past them.
        EXPECT_THROW(loud.read(Magick::Blob(bytes.data(), bytes.size())), Magick::Warning);
    }
    makeWorkingCopy(at("warn.png"), at("w.png"), true);
    EXPECT_TRUE(fixtures::isPngFile(at("w.png")));
    EXPECT_TRUE(convertImage(at("warn.png"), at("c.jpg"), "jpg", 40));
    const PictureDetails details = readPictureDetails(at("warn.png"), at("preview.jpg"));
    EXPECT_TRUE(details.previewWritten) << details.error;
    EXPECT_EQ(details.width, 24u);
}

// The size of a source and the size its preview should have.
struct PreviewCase
{
    int width;
    int height;
    std::size_t previewWidth;
    std::size_t previewHeight;
};

void PrintTo(const PreviewCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height;
}

class PreviewTest : public testing::TestWithParam<PreviewCase>
{
};

TEST_P(PreviewTest, DetailsAndFittedPreview)
{
    fixtures::TempDir dir;
    const PreviewCase& c = GetParam();
    fixtures::writeJpeg(dir.path() + "p.jpg", c.width, c.height, 80);
    const PictureDetails details = readPictureDetails(dir.path() + "p.jpg", dir.path() + "pre.jpg");
    ASSERT_TRUE(details.previewWritten) << details.error;
    EXPECT_TRUE(details.read);
    // These are the sizes of the stored picture, not of the preview or of a reduced decode.
    EXPECT_EQ(details.width, static_cast<std::uint32_t>(c.width));
    EXPECT_EQ(details.height, static_cast<std::uint32_t>(c.height));
    EXPECT_EQ(details.fileSize, fs::file_size(dir.path() + "p.jpg"));
    const Magick::Image preview = fixtures::readImage(dir.path() + "pre.jpg");
    EXPECT_EQ(preview.magick(), "JPEG");
    EXPECT_EQ(preview.columns(), c.previewWidth);
    EXPECT_EQ(preview.rows(), c.previewHeight);

    // The preview's decode covers the preview and no more than the stored size; a picture at
    // least twice the preview each way is decoded at half its size or less.
    Magick::Image decoded;
    readPictureForPreview(decoded, dir.path() + "p.jpg");
    // The base size still gives the stored dimensions when the decoder has delivered fewer pixels.
    EXPECT_EQ(decoded.baseColumns(), static_cast<std::size_t>(c.width));
    EXPECT_EQ(decoded.baseRows(), static_cast<std::size_t>(c.height));
    EXPECT_GE(decoded.columns(), c.previewWidth);
    EXPECT_GE(decoded.rows(), c.previewHeight);
    EXPECT_LE(decoded.columns(), static_cast<std::size_t>(c.width));
    EXPECT_LE(decoded.rows(), static_cast<std::size_t>(c.height));
    // For 800x600 with a 393x295 preview, 786 and 590 both fit, so at most 400 columns may be
    // decoded. For 300x200 they do not, and only the looser bounds above apply.
    if (static_cast<std::size_t>(c.width) >= 2 * c.previewWidth &&
        static_cast<std::size_t>(c.height) >= 2 * c.previewHeight) {
        EXPECT_LE(decoded.columns(), static_cast<std::size_t>(c.width) / 2);
    }
}

// The sizes fit a box of 395 by 295, rounded down: 800x600 is held by its height, 800 * 295 / 600
// = 393, and 1000x100 by its width, 100 * 395 / 1000 = 39. A picture that already fits, such as
// 300x200, is not enlarged, and 4000x1 keeps one row where rounding down would give none.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PreviewTest,
    testing::Values(PreviewCase{800, 600, 393, 295}, PreviewCase{300, 200, 300, 200},
                    PreviewCase{1000, 100, 395, 39}, PreviewCase{1960, 1180, 395, 237},
                    PreviewCase{2000, 1000, 395, 197}, PreviewCase{4000, 1, 395, 1}));

class DetailsSizeTest : public testing::TestWithParam<std::string>
{
};

// The original size a row shows is the file's, whatever reader the format has; the HEIC reader
// used to leave the library's figure at 0.
TEST_P(DetailsSizeTest, FileSizeIsTheFilesOnDisk)
{
    fixtures::TempDir dir;
    const std::string path = dir.path() + "picture." + GetParam();
    fixtures::writeGradient(path, 64, 48, false, GetParam());
    const PictureDetails details = readPictureDetails(path, dir.path() + "pre.jpg");
    ASSERT_TRUE(details.read) << details.error;
    EXPECT_EQ(details.width, 64u);
    EXPECT_EQ(details.height, 48u);
    EXPECT_EQ(details.fileSize, fs::file_size(path));
}

INSTANTIATE_TEST_SUITE_P(Formats, DetailsSizeTest,
                         testing::Values("jpeg", "png", "gif", "bmp", "tiff", "webp", "heic"));

struct SeeThroughCase
{
    const char* name;
    std::uint8_t leftAlpha; ///< of the left half; the right half is opaque
    // Whether the preview should be a PNG, as JPEG cannot store transparency.
    bool pngPreview;
};

class SeeThroughPreviewTest : public testing::TestWithParam<SeeThroughCase>
{
};

// A preview keeps the see-through parts of its picture, so they can be shown over a checkerboard;
// a picture without any keeps the small JPEG preview.
TEST_P(SeeThroughPreviewTest, PreviewKeepsTransparency)
{
    fixtures::TempDir dir;
    const SeeThroughCase& c = GetParam();
    const std::string path = dir.path() + "picture.png";
    constexpr std::size_t columns = 60;
    constexpr std::size_t rows = 40;
    {
        std::vector<std::uint8_t> rgba(columns * rows * 4);
        for (std::size_t i = 0; i < columns * rows; ++i) {
            // Pixels run row by row, so the remainder is the column: 0 to 29 are the left half, 30
            // to 59 the right.
            const bool left = i % columns < columns / 2;
            const std::uint8_t pixel[] = {250, 160, 20, left ? c.leftAlpha : std::uint8_t(255)};
            std::copy(std::begin(pixel), std::end(pixel), &rgba[i * 4]);
        }
        Magick::Image image(columns, rows, "RGBA", Magick::CharPixel, rgba.data());
        image.magick("PNG");
        Magick::Blob blob;
        image.write(&blob);
        fixtures::writeBytes(path,
                             std::string(static_cast<const char*>(blob.data()), blob.length()));
    }
    const PictureDetails details = readPictureDetails(path, dir.path() + "pre.jpg");
    ASSERT_TRUE(details.previewWritten) << details.error;
    // The path asked for ends in .jpg, but a see-through picture gets a .png beside it. Callers
    // have to open the path returned, not the one they passed.
    EXPECT_EQ(details.previewPath, dir.path() + (c.pngPreview ? "pre.png" : "pre.jpg"));
    EXPECT_EQ(fixtures::isPngFile(details.previewPath), c.pngPreview);
    // With a PNG preview, no file may be left under the JPEG name.
    EXPECT_EQ(fs::exists(dir.path() + "pre.jpg"), !c.pngPreview);
    Magick::Image preview = fixtures::readImage(details.previewPath);
    std::uint8_t left[4] = {};
    std::uint8_t right[4] = {};
    // A 60x40 picture fits without scaling, so these positions match the source's: column 5 lies
    // in the left half and 55 in the right, both well away from the edge between them.
    preview.write(5, 20, 1, 1, "RGBA", Magick::CharPixel, left);
    preview.write(55, 20, 1, 1, "RGBA", Magick::CharPixel, right);
    EXPECT_NEAR(left[3], c.leftAlpha, 2);
    EXPECT_EQ(right[3], 255);
    // A clear pixel's colour does not matter.
    if (c.leftAlpha > 0) {
        // The tolerance leaves room for the JPEG's loss in the opaque case.
        EXPECT_NEAR(left[0], 250, 8);
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, SeeThroughPreviewTest,
                         testing::Values(SeeThroughCase{"Opaque", 255, false},
                                         SeeThroughCase{"HalfTransparent", 128, true},
                                         SeeThroughCase{"Clear", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageOpsTest, UnreadablePictureHasNoDetails)
{
    // Content that is no picture has to come back as an error text with sizes of 0 and no preview;
    // an exception would fail the test.
    fixtures::writeBytes(at("broken.png"), "garbage");
    const PictureDetails details = readPictureDetails(at("broken.png"), at("pre.jpg"));
    EXPECT_FALSE(details.read);
    EXPECT_FALSE(details.previewWritten);
    EXPECT_EQ(details.width, 0u);
    EXPECT_EQ(details.height, 0u);
    EXPECT_FALSE(details.error.empty());
    EXPECT_FALSE(fs::exists(at("pre.jpg")));
}

} // namespace
