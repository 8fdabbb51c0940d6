/*
 * Runs compressPicture with the lossless goal on sources of several formats and checks that the
 * output decodes to the same samples, keeps its frames and is never larger. Each case writes its
 * own source, then states the expected extension and, for some PNG outputs, the colour type and
 * bit depth. Samples are compared at 16 bits, so precision lost in a deep picture shows up. The
 * source is read again at the end to prove it was left alone.
 */
#include "engine/lossless_output.h"

#include "core/app_folders.h"
#include "core/text_utils.h"
#include "engine/picture_step.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every sample of every frame, at 16 bits, with the frame sizes: equal for two files exactly when
// they decode to the same pixels.
std::vector<std::uint16_t> allSamples(const std::string& path)
{
    const std::string bytes = fixtures::readBytes(path);
    std::vector<Magick::Image> frames;
    Magick::readImages(&frames, Magick::Blob(bytes.data(), bytes.size()));
    std::vector<std::uint16_t> samples;
    for (Magick::Image& frame : frames) {
        const std::size_t count = frame.columns() * frame.rows() * 4;
        const std::size_t at = samples.size();
        samples.push_back(static_cast<std::uint16_t>(frame.columns()));
        samples.push_back(static_cast<std::uint16_t>(frame.rows()));
        // Each frame takes two entries for its size and four per pixel, so a 2x1 frame adds 10.
        // The resize must come before the write, because growing the vector may move its storage
        // and the pointer has to be taken afterwards.
        samples.resize(at + 2 + count);
        frame.write(0, 0, frame.columns(), frame.rows(), "RGBA", Magick::ShortPixel,
                    samples.data() + at + 2);
    }
    return samples;
}

// A picture from a function of the position giving 16-bit red, green, blue and alpha.
Magick::Image picture(int width, int height,
                      const std::function<std::vector<std::uint16_t>(int, int)>& sample)
{
    // The function must return exactly four values for a pixel; one more or less would shift the
    // pixels after it.
    std::vector<std::uint16_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::vector<std::uint16_t> p = sample(x, y);
            rgba.insert(rgba.end(), p.begin(), p.end());
        }
    }
    Magick::Image image(static_cast<std::size_t>(width), static_cast<std::size_t>(height), "RGBA",
                        Magick::ShortPixel, rgba.data());
    return image;
}

void writePng(Magick::Image image, const std::string& path, const char* colourType, int depth)
{
    image.depth(static_cast<std::size_t>(depth));
    // Stating type and depth keeps the PNG encoder from choosing a more compact form itself, which
    // would leave the wasteful source the case needs already reduced.
    image.defineValue("png", "color-type", colourType);
    image.defineValue("png", "bit-depth", std::to_string(depth));
    image.magick("PNG");
    Magick::Blob blob;
    image.write(&blob);
    fixtures::writeBytes(path, std::string(static_cast<const char*>(blob.data()), blob.length()));
}

std::uint16_t eightBit(int value)
{
    // Multiplying by 257 repeats the byte in both halves, so 1 becomes 257 and 255 becomes 65535,
    // and such a sample survives reduction to 8 bits exactly. The mask wraps larger inputs: 300
    // becomes 44.
    return static_cast<std::uint16_t>((value & 255) * 257);
}

// A smooth picture whose samples are 8-bit values, with an alpha of 255 everywhere.
Magick::Image opaqueEightBit(int width, int height)
{
    return picture(width, height, [](int x, int y) {
        return std::vector<std::uint16_t>{eightBit(x * 3), eightBit(y * 2), eightBit(x + y), 65535};
    });
}

struct LosslessCase
{
    const char* name;
    const char* file;
    std::function<void(const std::string&)> make;
    const char* extension; ///< of the output
    bool smaller;          ///< the output must be smaller than the source
    int pngColourType;     ///< of a PNG output; -1 when any
    int pngDepth;          ///< of a PNG output; 0 when any
};

std::string nameOf(const testing::TestParamInfo<LosslessCase>& info)
{
    // GoogleTest accepts only letters, digits and underscores here, so case names have no spaces
    // or hyphens.
    return info.param.name;
}

class LosslessTest : public testing::TestWithParam<LosslessCase>
{
protected:
    void SetUp() override { EnsureAppFolders(); }
    fixtures::TempDir m_dir;
};

TEST_P(LosslessTest, OutputHasTheSourcesPixelsAndIsNeverLarger)
{
    const LosslessCase& c = GetParam();
    const std::string source = m_dir.path() + c.file;
    c.make(source);
    const std::string sourceBytes = fixtures::readBytes(source);
    PictureItem item = buildPictureItem(source);
    // The item's size and loaded flag are filled in by hand before it goes to compressPicture.
    item.originalSize = sourceBytes.size();
    item.isLoaded = true;
    CompressionSettings settings = CompressionSettings::forBatch(5);
    settings.goal.kind = GoalKind::Lossless;
    // A folder of its own lets the output keep the source's stem, and often its extension too,
    // without landing on the source.
    const std::string out = m_dir.path() + "out/";
    fs::create_directories(out);

    const PictureStepResult result = compressPicture(item, out, settings);

    // Stops the test here on failure, since the checks below read the file at outputPath.
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(extensionOf(result.outputPath), c.extension);
    EXPECT_EQ(stemOf(result.outputPath), stemOf(source));
    // Comparing inside EXPECT_TRUE makes a failure print the short message rather than a listing
    // of samples.
    EXPECT_TRUE(allSamples(result.outputPath) == allSamples(source)) << "pixels changed";
    EXPECT_EQ(fixtures::frameCount(result.outputPath), fixtures::frameCount(source));
    EXPECT_LE(result.finalSize, sourceBytes.size());
    if (c.smaller) {
        EXPECT_LT(result.finalSize, sourceBytes.size());
    }
    const std::string output = fixtures::readBytes(result.outputPath);
    if (c.pngColourType >= 0) {
        EXPECT_EQ(fixtures::pngColourType(result.outputPath), c.pngColourType);
    }
    if (c.pngDepth > 0) {
        ASSERT_GT(output.size(), 24u);
        // Byte 24 of a PNG is the bit depth: it follows the 8-byte signature, the header chunk's
        // length and type, and four bytes each for width and height. The size check above keeps
        // the index in range.
        EXPECT_EQ(static_cast<unsigned char>(output[24]), c.pngDepth);
    }
    EXPECT_EQ(fixtures::readBytes(source), sourceBytes) << "the source changed";
}

// The PNG colour types used here are 0 for grey, 2 for colour, 3 for palette and 6 for colour with
// alpha. The palette case leaves the depth open, as a palette may use fewer than 8 bits. Cases not
// marked as smaller may come out at the source's size but still not above it.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, LosslessTest,
    testing::Values(
        LosslessCase{
            "SixteenBitHoldingEightBitValues", "deep.png",
            [](const std::string& path) { writePng(opaqueEightBit(160, 120), path, "2", 16); },
            "png", true, 2, 8},
        LosslessCase{"GreyStoredAsColour", "grey.png",
                     [](const std::string& path) {
                         writePng(picture(300, 40,
                                          [](int x, int y) {
                                              // A row of 300 pixels passes through all 256 greys,
                                              // so the grey output still needs 8 bits even though
                                              // the colour channels are redundant.
                                              const std::uint16_t v = eightBit(x + y * 7);
                                              return std::vector<std::uint16_t>{v, v, v, 65535};
                                          }),
                                  path, "2", 8);
                     },
                     "png", true, 0, 8},
        LosslessCase{
            "OpaqueStoredWithAlpha", "opaque.png",
            [](const std::string& path) { writePng(opaqueEightBit(160, 120), path, "6", 8); },
            "png", true, 2, 8},
        LosslessCase{
            "FewColoursStoredAsFullColour", "poster.png",
            [](const std::string& path) { fixtures::writePosterized(path, 120, 90, true); }, "png",
            true, 3, 0},
        LosslessCase{"TrueSixteenBitWithAlpha", "true16.png",
                     [](const std::string& path) {
                         writePng(picture(90, 70,
                                          [](int x, int y) {
                                              // These values are mostly not multiples of 257: x =
                                              // 1 gives a red of 704, which 8 bits cannot hold.
                                              // Alpha falls from 65535 to 56902 across the row, so
                                              // neither depth nor alpha can be dropped.
                                              return std::vector<std::uint16_t>{
                                                  static_cast<std::uint16_t>(x * 701 + 3),
                                                  static_cast<std::uint16_t>(y * 913 + 1),
                                                  static_cast<std::uint16_t>(x * y * 11),
                                                  static_cast<std::uint16_t>(65535 - x * 97)};
                                          }),
                                  path, "6", 16);
                     },
                     "png", false, 6, 16},
        LosslessCase{"JpegWithStandardTables", "photo.jpg",
                     [](const std::string& path) {
                         Magick::Image image = opaqueEightBit(240, 180);
                         image.quality(90);
                         // Standard Huffman tables leave room for a smaller coding of the same
                         // coefficients, which is why this case must shrink while staying a JPEG.
                         image.defineValue("jpeg", "optimize-coding", "false");
                         image.magick("JPEG");
                         Magick::Blob blob;
                         image.write(&blob);
                         fixtures::writeBytes(
                             path,
                             std::string(static_cast<const char*>(blob.data()), blob.length()));
                     },
                     "jpg", true, -1, 0},
        LosslessCase{
            "StillGif", "still.gif",
            [](const std::string& path) { fixtures::writeGradient(path, 160, 120, false, "gif"); },
            "png", true, -1, 0},
        LosslessCase{"AnimatedGifKeepsEveryFrame", "moving.gif",
                     [](const std::string& path) { fixtures::writeAnimation(path, 3, "gif"); },
                     "gif", false, -1, 0},
        LosslessCase{
            "Bmp", "flat.bmp",
            [](const std::string& path) { fixtures::writeGradient(path, 120, 90, false, "bmp"); },
            "png", true, -1, 0},
        LosslessCase{
            "Tiff", "flat.tiff",
            [](const std::string& path) { fixtures::writeGradient(path, 120, 90, true, "tiff"); },
            "png", true, -1, 0},
        LosslessCase{
            "LossyWebpStaysAsItIs", "lossy.webp",
            [](const std::string& path) { fixtures::writeGradient(path, 120, 90, false, "webp"); },
            "webp", false, -1, 0}),
    nameOf);

} // namespace
