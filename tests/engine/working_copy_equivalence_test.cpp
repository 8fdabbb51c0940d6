/*
 * Checks that the in-memory passes give the same bytes as passes that go through files. For each
 * source in the table, the fixture writes the picture and fills one PictureItem, which both routes
 * then use. The test takes that item through four levels, comparing first the published output and
 * then the estimate with a reference made from a working-copy file. The source's bytes are read
 * before the first pass and compared again after the last, so a pass that writes to its input
 * fails too.
 */
#include "engine/compressor.h"
#include "engine/image_ops.h"
#include "engine/picture_step.h"

#include "core/app_folders.h"
#include "core/text_utils.h"
#include "engine/safe_files.h"
#include "tests/support/fixtures.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace fs = std::filesystem;

// The batch and the estimation keep the working copy in memory and take a PNG's pixels, and the
// pixels a JPEG is encoded from, straight from the source. These tests run the file-by-file passes
// beside them and compare the outputs byte for byte. The ctest entry sets SOURCE_DATE_EPOCH: the
// library stamps every PNG it writes with the time, which would otherwise differ between any two
// runs.

namespace {

constexpr int width = 96;
constexpr int height = 64;

// Fills a 16-bit RGB gradient from formulas, so repeated calls give the same pixels.
Magick::Image deepPicture(bool grey)
{
    std::vector<std::uint16_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows follow each other without gaps, three samples to a pixel: x = 2, y = 1 starts
            // at (96 + 2) * 3 = 294.
            std::uint16_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            // Low bytes that differ from the high bytes, so rounding to 8 bits is visible.
            p[0] = static_cast<std::uint16_t>(x * 683 + y * 17);
            // Equal samples in all three channels make the pixel grey before the image type is
            // set.
            p[1] = grey ? p[0] : static_cast<std::uint16_t>(y * 1021 + 3);
            p[2] = grey ? p[0] : static_cast<std::uint16_t>((x * y * 37) & 0xffff);
        }
    }
    Magick::Image image(width, height, "RGB", Magick::ShortPixel, rgb.data());
    image.depth(16);
    if (grey) {
        image.type(Magick::GrayscaleType);
    }
    return image;
}

// Semi-transparent and fully transparent pixels whose hidden colours all differ.
Magick::Image alphaPicture()
{
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<unsigned char>(x * 2);
            p[1] = static_cast<unsigned char>(y * 4);
            // Both coordinates are below 128, so the result of the exclusive or fits a byte.
            p[2] = static_cast<unsigned char>(x ^ y);
            // Columns 0 to 19 are fully transparent, 20 to 49 climb from 100 to 245, and the rest
            // are opaque.
            p[3] = static_cast<unsigned char>(x < 20 ? 0 : (x < 50 ? x * 5 : 255));
        }
    }
    return Magick::Image(width, height, "RGBA", Magick::CharPixel, rgba.data());
}

// The format comes from the argument and not from the path's extension, so a file named .png can
// be given JPEG content. The image is taken by value, which keeps the change of format away from
// the caller's copy.
void writeAs(Magick::Image image, const std::string& format, const std::string& path)
{
    image.magick(format);
    Magick::Blob blob;
    image.write(&blob);
    // The blob's length is passed along because encoded pictures contain zero bytes.
    fixtures::writeBytes(path, std::string(static_cast<const char*>(blob.data()), blob.length()));
}

// The caller must first have written a picture at path + ".tmp". It is read, converted to CMYK and
// encoded to path, and the temporary file is then removed.
void writeCmykJpeg(const std::string& path)
{
    Magick::Image image = fixtures::readImage(path + ".tmp");
    image.colorSpace(Magick::CMYKColorspace);
    writeAs(image, "jpeg", path);
    fs::remove(path + ".tmp");
}

// Outputs are compared whole; on a difference only their sizes are printed.
void expectSameBytes(const std::string& actual, const std::string& expected)
{
    EXPECT_TRUE(actual == expected) << "in memory: " << actual.size()
                                    << " bytes, file by file: " << expected.size() << " bytes";
}

// One source picture: its name is the file name inside the test's folder, and make must leave a
// complete file at the path it is given.
struct Picture
{
    const char* name;
    std::function<void(const std::string&)> make;
};

// Lets GoogleTest print a failing parameter by its name.
std::ostream& operator<<(std::ostream& out, const Picture& picture)
{
    return out << picture.name;
}

// The table mixes bit depths, palettes, transparency, sources too small to gain much, and files
// whose content disagrees with their extension. Names must stay distinct once their punctuation
// has become underscores, since they also name the tests.
const Picture pictures[] = {
    {"rgb8.png", [](const std::string& p) { fixtures::writeGradient(p, width, height); }},
    {"rgb16.png", [](const std::string& p) { writeAs(deepPicture(false), "png", p); }},
    {"grey8.png",
     [](const std::string& p) {
         Magick::Image image = deepPicture(true);
         // The picture is built with 16-bit samples; setting the depth to 8 before encoding makes
         // this the shallow partner of grey16.png.
         image.depth(8);
         writeAs(image, "png", p);
     }},
    {"grey16.png", [](const std::string& p) { writeAs(deepPicture(true), "png", p); }},
    {"palette.png",
     [](const std::string& p) {
         fixtures::writePosterized(p + ".tmp", width, height, true);
         // The "png8" format asks the library for a palette PNG, whatever the type of the image it
         // was read from.
         writeAs(fixtures::readImage(p + ".tmp"), "png8", p);
         fs::remove(p + ".tmp");
     }},
    {"alpha.png", [](const std::string& p) { writeAs(alphaPicture(), "png", p); }},
    {"alpha16.png",
     [](const std::string& p) {
         Magick::Image image = alphaPicture();
         image.depth(16);
         // "png64" asks for 16-bit RGBA, so the writer does not reduce samples that would fit 8
         // bits.
         writeAs(image, "png64", p);
     }},
    {"noise.png", [](const std::string& p) { fixtures::writeNoise(p, width, height); }},
    {"tiny-palette.png",
     [](const std::string& p) {
         fixtures::writePosterized(p + ".tmp", 4, 4);
         writeAs(fixtures::readImage(p + ".tmp"), "png8", p);
         fs::remove(p + ".tmp");
     }},
    {"jpeg-named.png", [](const std::string& p) { fixtures::writeJpeg(p, width, height, 90); }},
    {"cmyk-named.png",
     [](const std::string& p) {
         fixtures::writeJpeg(p + ".tmp", width, height, 90);
         writeCmykJpeg(p);
     }},
    {"photo.jpg", [](const std::string& p) { fixtures::writeJpeg(p, width, height, 92); }},
    {"tiny.jpg", [](const std::string& p) { fixtures::writeJpeg(p, 8, 8, 20); }},
    {"grey.jpg", [](const std::string& p) { writeAs(deepPicture(true), "jpeg", p); }},
    {"cmyk.jpg",
     [](const std::string& p) {
         fixtures::writeJpeg(p + ".tmp", width, height, 90);
         writeCmykJpeg(p);
     }},
    {"warning.png",
     [](const std::string& p) {
         // The picture is written first because the text chunk is added to an existing file.
         fixtures::writeGradient(p, width, height);
         fixtures::addBadTextChunk(p);
     }},
    {"warning-png-named.jpg",
     [](const std::string& p) {
         fixtures::writeGradient(p, width, height, false, "png");
         fixtures::addBadTextChunk(p);
     }},
    {"frames.gif", [](const std::string& p) { fixtures::writeGif(p, 3); }},
    {"noise.bmp",
     [](const std::string& p) {
         // The noise is made as a PNG beside the target and encoded again as BMP, then the PNG is
         // removed.
         fixtures::writeNoise(p + ".png", width, height);
         writeAs(fixtures::readImage(p + ".png"), "bmp", p);
         fs::remove(p + ".png");
     }},
};

class WorkingCopyEquivalenceTest : public testing::TestWithParam<Picture>
{
protected:
    void SetUp() override
    {
        EnsureAppFolders();
        // Separate folders keep the two routes from competing for the same output names.
        fs::create_directories(at("fast"));
        fs::create_directories(at("reference"));
        m_source = at(GetParam().name);
        GetParam().make(m_source);
        // The loader is not run here, so the size and the loaded mark are set by hand. The source
        // has to exist by now, as its size is read from disk.
        m_item = buildPictureItem(m_source);
        m_item.originalSize = fileSize(m_source);
        m_item.isLoaded = true;
    }

    // Joins by plain concatenation, so a folder that will be used as a prefix needs its own final
    // slash, as in at("fast/").
    std::string at(const std::string& name) const { return m_dir.path() + name; }

    // What a run publishes, made from a working-copy file that every pass reads again.
    std::string referenceOutput(const CompressionSettings& settings) const
    {
        const ScopedFile workingCopyPath(
            createTempFile(folderOf(m_item.workPath), "", extensionOf(m_item.workPath)));
        makeWorkingCopy(m_source, workingCopyPath.path(), m_item.isPng != 0);
        // A picture bound for JPEG is encoded from its own pixels; its working copy is what
        // is published when nothing made is smaller.
        WorkingCopyFile workingCopy(workingCopyPath.path(), m_item.isPng != 0 ? "" : m_source);
        const ScopedFile output(
            createTempFile(at("reference/"), "", extensionOf(m_item.outputName)));
        makeOutput(m_item, workingCopy, output.path(), settings);
        // The bytes are returned instead of a path, so the comparison does not need the output
        // file to outlive this method.
        return fixtures::readBytes(output.path());
    }

    fixtures::TempDir m_dir;
    std::string m_source;
    PictureItem m_item;
};

TEST_P(WorkingCopyEquivalenceTest, InMemoryPassesWriteTheFileByFileOutputs)
{
    // Taken before any pass has run, for the check after the loop.
    const std::string sourceBytes = fixtures::readBytes(m_source);
    // 0 and 5: palette quality 70 and 66; 50: the second JPEG pass; 99: palette quality 0.
    for (const int level : {0, 5, 50, 99}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const CompressionSettings batch = CompressionSettings::forBatch(level);
        const PictureStepResult fast = compressPicture(m_item, at("fast/"), batch);
        // Without an output there is nothing to compare, so a failure ends the test for this
        // picture.
        ASSERT_TRUE(fast.ok()) << fast.error;
        expectSameBytes(fixtures::readBytes(fast.outputPath), referenceOutput(batch));
        // The output goes away so that the next level finds its name free.
        fs::remove(fast.outputPath);

        const ScopedFile scratch(createTempFile(at("fast/"), "", extensionOf(m_item.outputName)));
        // The estimate answers in two ways, a returned size and the bytes left in the scratch
        // file, and both have to match the reference.
        const std::uint64_t size = estimateItem(m_item, m_source, scratch.path(), batch);
        const std::string referenceBytes = referenceOutput(batch);
        EXPECT_EQ(size, referenceBytes.size());
        expectSameBytes(fixtures::readBytes(scratch.path()), referenceBytes);
    }
    expectSameBytes(fixtures::readBytes(m_source), sourceBytes);
}

INSTANTIATE_TEST_SUITE_P(Pictures, WorkingCopyEquivalenceTest, testing::ValuesIn(pictures),
                         [](const testing::TestParamInfo<Picture>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 // GoogleTest accepts only letters, digits and underscores here,
                                 // so "warning-png-named.jpg" becomes warning_png_named_jpg. The
                                 // cast matters because isalnum is undefined for negative char
                                 // values.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

} // namespace
