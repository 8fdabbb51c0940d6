#include "core/text_utils.h"
#include "engine/compression_mark.h"
#include "engine/heif_codec.h"
#include "tests/cli/brvcompress_run.h"
#include "tests/support/fixtures.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class Source
{
    Photo,      // a 400 x 300 JPEG
    Posterized, // a 300 x 200 PNG a palette suits
    Gif,        // a 120 x 80 single-frame GIF
    Bmp,        // a 120 x 80 BMP
    Turned      // a JPEG stored 160 x 90, shown 90 x 160 (orientation 6)
};

void writeSource(Source source, const std::string& path)
{
    switch (source) {
    case Source::Photo:
        fixtures::writeJpeg(path, 400, 300, 95);
        break;
    case Source::Posterized:
        fixtures::writePosterized(path, 300, 200);
        break;
    case Source::Gif:
        fixtures::writeGradient(path, 120, 80, false, "gif");
        break;
    case Source::Bmp:
        fixtures::writeGradient(path, 120, 80, false, "bmp");
        break;
    case Source::Turned: {
        fixtures::writeJpeg(path, 160, 90, 95);
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
        image->readMetadata();
        Exiv2::ExifData exif;
        exif["Exif.Image.Orientation"] = static_cast<std::uint16_t>(6);
        image->setExifData(exif);
        image->writeMetadata();
        break;
    }
    }
}

class FitTest : public testing::Test
{
protected:
    RunResult run(const std::vector<std::string>& args) const
    {
        return runBrvcompress(args, {m_home.path() + "data", m_home.path(), {}});
    }

    fixtures::TempDir m_home;
    fixtures::TempDir m_root;
    std::string m_pics = m_root.path() + "pics/";
    std::string m_out = m_root.path() + "out/";
};

struct FitCase
{
    const char* name;
    Source source;
    const char* sourceName;
    std::vector<std::string> args;
    const char* outputName;
    std::size_t columns; // as stored in the output
    std::size_t rows;
    const char* format; // as the image library names what it reads
};

void PrintTo(const FitCase& fit, std::ostream* out)
{
    *out << fit.name;
}

class FitCaseTest : public FitTest, public testing::WithParamInterface<FitCase>
{
};

// Each size rule and format makes the output of the size and format asked, named after its
// format, and the estimate with the same options is the size the run wrote.
TEST_P(FitCaseTest, OutputHasTheSizeFormatAndNameAsked)
{
    const FitCase& fit = GetParam();
    fs::create_directories(m_pics);
    writeSource(fit.source, m_pics + fit.sourceName);
    std::vector<std::string> args = fit.args;
    args.insert(args.end(), {"--out", m_out, m_pics + fit.sourceName});

    const RunResult batch = run(args);
    ASSERT_EQ(batch.exitCode, 0) << batch.err << batch.out;
    const std::string output = m_out + fit.outputName;
    ASSERT_TRUE(fs::exists(output)) << batch.out;
    EXPECT_EQ(fixtures::entryCount(m_out), 1u);
    const Magick::Image picture = fixtures::readImage(output);
    EXPECT_EQ(picture.columns(), fit.columns);
    EXPECT_EQ(picture.rows(), fit.rows);
    EXPECT_EQ(picture.magick(), fit.format);

    args.erase(args.end() - 3, args.end() - 1);
    args.insert(args.begin(), "--estimate");
    const RunResult estimate = run(args);
    ASSERT_EQ(estimate.exitCode, 0) << estimate.err;
    EXPECT_NE(estimate.out.find("-> about " + formatSize(fs::file_size(output)) + ","),
              std::string::npos)
        << estimate.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitCaseTest,
    testing::Values(
        FitCase{"keepSize", Source::Photo, "p.jpg", {}, "p.jpg", 400, 300, "JPEG"},
        FitCase{
            "longEdge", Source::Photo, "p.jpg", {"--long-edge", "100"}, "p.jpg", 100, 75, "JPEG"},
        FitCase{"longEdgeOfATallPng",
                Source::Posterized,
                "a.png",
                {"--long-edge=150"},
                "a.png",
                150,
                100,
                "PNG"},
        FitCase{"maxWidthRounds",
                Source::Photo,
                "p.jpg",
                {"--max-width", "50"},
                "p.jpg",
                50,
                38,
                "JPEG"},
        FitCase{
            "maxHeight", Source::Photo, "p.jpg", {"--max-height", "60"}, "p.jpg", 80, 60, "JPEG"},
        FitCase{"scale", Source::Photo, "p.jpg", {"--scale", "25"}, "p.jpg", 100, 75, "JPEG"},
        FitCase{"neverEnlarged",
                Source::Photo,
                "p.jpg",
                {"--long-edge", "1000"},
                "p.jpg",
                400,
                300,
                "JPEG"},
        FitCase{"fullScaleKeepsSize",
                Source::Posterized,
                "a.png",
                {"--scale", "100"},
                "a.png",
                300,
                200,
                "PNG"},
        // The width asked is the width seen: the stored rows, while the tag still turns them.
        FitCase{"turnedPhotoByItsSeenWidth",
                Source::Turned,
                "t.jpg",
                {"--max-width", "45"},
                "t.jpg",
                80,
                45,
                "JPEG"},
        FitCase{"turnedPhotoStrippedIsUpright",
                Source::Turned,
                "t.jpg",
                {"--strip", "--max-width", "45"},
                "t.jpg",
                45,
                80,
                "JPEG"},
        FitCase{"turnedPhotoAsWebpIsUpright",
                Source::Turned,
                "t.jpg",
                {"--format", "webp", "--max-height", "80"},
                "t.webp",
                45,
                80,
                "WEBP"},
        FitCase{"autoMakesAGifAJpeg",
                Source::Gif,
                "g.gif",
                {"--format", "auto"},
                "g.jpg",
                120,
                80,
                "JPEG"},
        FitCase{"keepLeavesAGifAGif",
                Source::Gif,
                "g.gif",
                {"--format", "keep"},
                "g.gif",
                120,
                80,
                "GIF"},
        FitCase{"keepLeavesABmpABmp",
                Source::Bmp,
                "b.BMP",
                {"--format", "keep"},
                "b.bmp",
                120,
                80,
                "BMP"},
        FitCase{"keepLeavesAPngAPalettePng",
                Source::Posterized,
                "a.png",
                {"--format", "keep"},
                "a.png",
                300,
                200,
                "PNG"},
        FitCase{"jpegFromAPng",
                Source::Posterized,
                "a.png",
                {"--format", "jpeg"},
                "a.jpg",
                300,
                200,
                "JPEG"},
        FitCase{"webpFromAPng",
                Source::Posterized,
                "a.png",
                {"--format", "webp"},
                "a.webp",
                300,
                200,
                "WEBP"},
        FitCase{"webpResized",
                Source::Photo,
                "p.jpg",
                {"--format=webp", "--scale", "50"},
                "p.webp",
                200,
                150,
                "WEBP"},
        FitCase{"avifFromAJpeg",
                Source::Photo,
                "p.jpg",
                {"--format", "avif", "--long-edge", "80"},
                "p.avif",
                80,
                60,
                "HEIC"}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// A 120 x 80 gradient in format at a high quality, with a long comment: re-encoded it gets
// smaller, so a run that keeps the format writes a file of its own rather than the source's bytes.
void writeRichSource(const std::string& path, const std::string& format)
{
    const std::string plain = path + ".plain.png";
    fixtures::writeGradient(plain, 120, 80);
    Magick::Image image = fixtures::readImage(plain);
    fs::remove(plain);
    image.comment(std::string(4000, 'x'));
    image.quality(98);
    image.magick(format);
    Magick::Blob blob;
    image.write(&blob);
    fixtures::writeBytes(path, std::string(static_cast<const char*>(blob.data()), blob.length()));
}

struct MarkSource
{
    const char* name;
    const char* format; // written by writeRichSource(); null for the photo and posterized PNG
};

struct MarkCase
{
    const char* name;
    std::vector<std::string> args;
    std::vector<const char*> outputs; // what the first run writes
    std::vector<MarkSource> sources = {{"p.jpg", nullptr}, {"a.png", nullptr}};
    bool marked = true; // false where the format has no place for the mark
};

// True when the WebP file's XMP chunk has its proper name and the extended header's XMP flag
// says it is there, as other programs look for it.
bool webpXmpAsOthersReadIt(const std::string& bytes)
{
    constexpr std::size_t flagsAt = 20;
    constexpr unsigned char xmpFlag = 0x04;
    return bytes.size() > flagsAt && (static_cast<unsigned char>(bytes[flagsAt]) & xmpFlag) != 0 &&
           bytes.find("XMP ") != std::string::npos &&
           bytes.find(std::string("XMP\0", 4)) == std::string::npos;
}

void PrintTo(const MarkCase& mark, std::ostream* out)
{
    *out << mark.name;
}

class MarkTest : public FitTest, public testing::WithParamInterface<MarkCase>
{
};

// What the program wrote is known again: a run over it skips each such picture with a line
// saying so and writes nothing, unless --again asks for it.
TEST_P(MarkTest, MadePicturesAreSkippedUnlessAskedAgain)
{
    const MarkCase& mark = GetParam();
    fs::create_directories(m_pics);
    for (const MarkSource& source : mark.sources) {
        if (source.format != nullptr) {
            writeRichSource(m_pics + source.name, source.format);
        } else if (extensionOf(source.name) == "png") {
            writeSource(Source::Posterized, m_pics + source.name);
        } else {
            writeSource(Source::Photo, m_pics + source.name);
        }
    }
    std::vector<std::string> args = mark.args;
    args.insert(args.end(), {"--out", m_out, m_pics});
    const RunResult first = run(args);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    for (const char* output : mark.outputs) {
        ASSERT_TRUE(fs::exists(m_out + output)) << first.out;
        EXPECT_EQ(fileCarriesCompressionMark(m_out + output), mark.marked) << output;
        if (extensionOf(output) == "webp") {
            EXPECT_TRUE(webpXmpAsOthersReadIt(fixtures::readBytes(m_out + output))) << output;
        }
    }
    for (const MarkSource& source : mark.sources) {
        EXPECT_FALSE(fileCarriesCompressionMark(m_pics + source.name)) << source.name;
    }
    const std::size_t count = mark.outputs.size();
    const std::string all = std::to_string(count) + (count == 1 ? " picture" : " pictures");

    // A format with no place for the mark is compressed again, each output next to itself.
    const RunResult skipped = run({m_out});
    ASSERT_EQ(skipped.exitCode, 0) << skipped.err;
    for (const char* output : mark.outputs) {
        EXPECT_EQ(skipped.out.find("skipped " + m_out + output +
                                   ": already compressed by this program") != std::string::npos,
                  mark.marked)
            << skipped.out;
    }
    EXPECT_NE(skipped.out.find(mark.marked ? "0 pictures compressed, 0 failed, " +
                                                 std::to_string(count) + " skipped"
                                           : all + " compressed, 0 failed, 0 skipped"),
              std::string::npos)
        << skipped.out;
    EXPECT_EQ(fixtures::entryCount(m_out), mark.marked ? count : 2 * count);

    const RunResult again = run({"--again", m_out});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find(mark.marked ? all + " compressed, 0 failed, 0 skipped"
                                         : " compressed, 0 failed, 0 skipped"),
              std::string::npos)
        << again.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkTest,
    testing::Values(
        MarkCase{"jpegAndPalettePng", {}, {"p.jpg", "a.png"}},
        MarkCase{"strippedAtLevel60", {"--strip", "--level", "60"}, {"p.jpg", "a.png"}},
        MarkCase{"webp", {"--format", "webp"}, {"p.webp", "a.webp"}},
        MarkCase{"avif", {"--format", "avif"}, {"p.avif", "a.avif"}},
        MarkCase{"keepGif", {"--format", "keep"}, {"g.gif"}, {{"g.gif", "gif"}}},
        MarkCase{"keepTiff", {"--format", "keep"}, {"t.tif"}, {{"t.tif", "tiff"}}},
        MarkCase{"keepWebp", {"--format", "keep"}, {"w.webp"}, {{"w.webp", "webp"}}},
        MarkCase{"keepAvif", {"--format", "keep"}, {"v.avif"}, {{"v.avif", "avif"}}},
        MarkCase{"keepHeic", {"--format", "keep"}, {"h.heic"}, {{"h.heic", "heic"}}},
        MarkCase{"gifAsJpeg", {"--format", "jpeg"}, {"g.jpg"}, {{"g.gif", "gif"}}},
        MarkCase{
            "keepBmpHasNoPlaceForIt", {"--format", "keep"}, {"b.bmp"}, {{"b.bmp", "bmp"}}, false}),
    [](const testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

// A picture whose output is the source's own bytes (nothing made was smaller) was not made here
// and stays unmarked; what the run made is marked, and the mark is in the size reported.
TEST_F(FitTest, SourceBytesPublishedAsTheyAreStayUnmarked)
{
    fs::create_directories(m_pics);
    fixtures::writeJpeg(m_pics + "tiny.jpg", 16, 16, 5);
    const RunResult result = run({"--out", m_out, m_pics + "tiny.jpg"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string output = m_out + "tiny.jpg";
    EXPECT_EQ(fileCarriesCompressionMark(output),
              !fixtures::sameBytes(m_pics + "tiny.jpg", output));
    EXPECT_NE(result.out.find("-> " + formatSize(fs::file_size(output)) + ","), std::string::npos)
        << result.out;

    // An unmarked copy is listed again, and gives the same copy again: nothing is lost.
    if (!fileCarriesCompressionMark(output)) {
        const RunResult second = run({"--out", m_out + "again/", output});
        ASSERT_EQ(second.exitCode, 0) << second.err;
        EXPECT_TRUE(fixtures::sameBytes(output, m_out + "again/tiny.jpg")) << second.out;
    }
}

// A 60 x 40 PNG, fully transparent in its left half and half transparent in its right half.
void writeHalfTransparent(const std::string& path)
{
    constexpr std::size_t columns = 60;
    constexpr std::size_t rows = 40;
    std::vector<unsigned char> rgba(columns * rows * 4);
    for (std::size_t i = 0; i < columns * rows; ++i) {
        unsigned char* pixel = &rgba[i * 4];
        pixel[0] = 200;
        pixel[1] = 40;
        pixel[2] = 40;
        pixel[3] = i % columns < columns / 2 ? 0 : 128;
    }
    Magick::Image image(columns, rows, "RGBA", Magick::CharPixel, rgba.data());
    image.magick("PNG32");
    Magick::Blob blob;
    image.write(&blob);
    fixtures::writeBytes(path, std::string(static_cast<const char*>(blob.data()), blob.length()));
}

// A pixel's colour and opacity (1 opaque), each 0..1.
struct Pixel
{
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 1;
};

// The image library's reader here drops an AVIF's transparency: libheif reads it.
Pixel pixelAt(const std::string& path, std::size_t x, std::size_t y)
{
    Magick::Image picture = fixtures::readImage(path);
    picture.colorSpace(Magick::sRGBColorspace);
    const Magick::ColorRGB colour = picture.pixelColor(x, y);
    // The library's alpha is a transparency: 1 is fully transparent.
    Pixel pixel{colour.red(), colour.green(), colour.blue(), 1 - colour.alpha()};
    if (extensionOf(path) == "avif") {
        const HeifAlpha alpha = readHeifAlpha(fixtures::readBytes(path));
        EXPECT_FALSE(alpha.samples.empty()) << path;
        if (!alpha.samples.empty()) {
            pixel.opacity = alpha.samples[y * alpha.columns + x] / 255.0;
        }
    }
    return pixel;
}

// Transparency stays where the format holds it (half-transparent stays half-transparent), and is
// laid on white only in a JPEG.
TEST_F(FitTest, TransparencyBecomesWhiteOnlyWhereTheFormatCannotKeepIt)
{
    fs::create_directories(m_pics);
    writeHalfTransparent(m_pics + "clear.png");
    for (const char* format : {"avif", "webp", "jpeg"}) {
        SCOPED_TRACE(format);
        const RunResult result = run({"--format", format, "--out", m_out, m_pics + "clear.png"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string name =
            std::string("clear.") + (format == std::string("jpeg") ? "jpg" : format);
        const Pixel clear = pixelAt(m_out + name, 5, 20);
        const Pixel half = pixelAt(m_out + name, 50, 20);
        if (format == std::string("jpeg")) {
            EXPECT_GT(clear.red + clear.green + clear.blue, 2.8);
            EXPECT_GT(half.green, 0.5); // red laid half over white
        } else {
            EXPECT_LT(clear.opacity, 0.1);
            EXPECT_NEAR(half.opacity, 0.5, 0.06);
            EXPECT_NEAR(half.red, 200.0 / 255, 0.08);
            EXPECT_LT(half.green, 0.3);
        }
    }

    // Read back, the AVIF's transparency is there: as a JPEG it is laid on white, not on the
    // colours stored under it.
    const RunResult again =
        run({"--again", "--format", "jpeg", "--out", m_out + "again/", m_out + "clear.avif"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    const Pixel clear = pixelAt(m_out + "again/clear.jpg", 5, 20);
    const Pixel half = pixelAt(m_out + "again/clear.jpg", 50, 20);
    EXPECT_GT(clear.red + clear.green + clear.blue, 2.8);
    EXPECT_GT(half.green, 0.5);
}

// A JPEG whose colour profile is of another colour space than its pixels (a CMYK or grey profile
// on RGB pixels) still becomes a WebP, without that profile, which would describe nothing in it.
TEST_F(FitTest, ProfileOfAnotherColourSpaceIsLeftOutNotAFailure)
{
    fs::create_directories(m_pics);
    for (const char* space : {"CMYK", "GRAY"}) {
        SCOPED_TRACE(space);
        const std::string source = m_pics + space + ".jpg";
        fixtures::writeJpeg(source, 64, 48, 90);
        std::string profile(128, '\0');
        profile[3] = '\x80'; // its length
        profile.replace(12, 4, "mntr");
        profile.replace(16, 4, space);
        profile.replace(36, 4, "acsp");
        const std::string segment = std::string("ICC_PROFILE\0\x01\x01", 14) + profile;
        const std::size_t length = segment.size() + 2;
        std::string bytes = fixtures::readBytes(source);
        bytes.insert(2, std::string{'\xFF', '\xE2', static_cast<char>(length >> 8),
                                    static_cast<char>(length & 0xFF)} +
                            segment);
        fixtures::writeBytes(source, bytes);

        const RunResult result = run({"--format", "webp", "--out", m_out, source});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        Exiv2::Image::AutoPtr output = Exiv2::ImageFactory::open(m_out + space + ".webp");
        output->readMetadata();
        EXPECT_FALSE(output->iccProfileDefined());
    }
}

// With --keep-folders each picture found in a folder given lands in the same subfolders under
// --out, one given as a file at the top; folders appear only where a file was written.
TEST_F(FitTest, KeepFoldersRecreatesTheTreesGivenUnderTheOutputFolder)
{
    const std::string tree = m_root.path() + "tree/";
    fs::create_directories(tree + "a/b");
    fs::create_directories(tree + "empty");
    fs::create_directories(tree + "broken");
    fixtures::writePosterized(tree + "a/b/deep.png", 40, 30);
    fixtures::writeJpeg(tree + "top.jpg", 40, 30, 90);
    fixtures::writeBytes(tree + "empty/notes.txt", "no picture");
    fixtures::writeBytes(tree + "broken/bad.jpg", "no picture");
    fs::create_directories(m_pics);
    fixtures::writeJpeg(m_pics + "single.jpg", 40, 30, 90);

    const RunResult kept = run({"--keep-folders", "--out", m_out, tree, m_pics + "single.jpg"});
    EXPECT_EQ(kept.exitCode, 1) << kept.err;
    for (const char* written : {"a/b/deep.png", "top.jpg", "single.jpg"}) {
        EXPECT_TRUE(fs::is_regular_file(m_out + written)) << written << "\n" << kept.out;
    }
    EXPECT_FALSE(fs::exists(m_out + "empty"));
    EXPECT_FALSE(fs::exists(m_out + "broken"));
    EXPECT_FALSE(fs::exists(m_out + "tree"));

    const std::string flat = m_root.path() + "flat/";
    const RunResult flattened = run({"--out", flat, tree});
    EXPECT_EQ(flattened.exitCode, 1) << flattened.err;
    EXPECT_TRUE(fs::is_regular_file(flat + "deep.png"));
    EXPECT_TRUE(fs::is_regular_file(flat + "top.jpg"));
    EXPECT_EQ(fixtures::entryCount(flat), 2u);
}

} // namespace
