// brvcompress --lossless run as a user runs it: every output has its source's pixels.

#include "tests/cli/brvcompress_run.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Decodes the file to 16-bit RGBA, four samples a pixel, so that pictures stored in different
// formats can be compared by their pixels rather than their bytes. A 240 by 180 picture gives
// 172800 samples.
std::vector<std::uint16_t> samples(const std::string& path)
{
    Magick::Image image = fixtures::readImage(path);
    std::vector<std::uint16_t> rgba(image.columns() * image.rows() * 4);
    image.write(0, 0, image.columns(), image.rows(), "RGBA", Magick::ShortPixel, rgba.data());
    return rgba;
}

TEST(LosslessCliTest, EveryOutputKeepsItsSourcesPixels)
{
    // The program's data goes to a folder of its own, apart from the pictures and the outputs.
    const fixtures::TempDir home;
    const fixtures::TempDir root;
    const std::string pics = root.path() + "pics/";
    const std::string out = root.path() + "out/";
    // Only the source folder is made here; the output folder is left for the program to create.
    fs::create_directories(pics);
    fixtures::writeJpeg(pics + "photo.jpg", 240, 180, 90);
    fixtures::writePosterized(pics + "poster.png", 200, 150, true);
    fixtures::writeGradient(pics + "flat.bmp", 160, 120);
    fixtures::writeNoise(pics + "noise.png", 90, 60);

    const RunResult result =
        runBrvcompress({"--lossless", "--out", out, pics}, {home.path() + "data", home.path(), {}});

    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The BMP source comes out as a PNG, so source and output names are listed separately.
    const struct
    {
        const char* source;
        const char* output;
    } cases[] = {{"photo.jpg", "photo.jpg"},
                 {"poster.png", "poster.png"},
                 {"flat.bmp", "flat.png"},
                 {"noise.png", "noise.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // Stops before samples and file_size are asked for a file that is not there.
        ASSERT_TRUE(fs::exists(out + c.output)) << result.out;
        // Compared inside EXPECT_TRUE so that a mismatch prints the short message, not sample
        // values.
        EXPECT_TRUE(samples(out + c.output) == samples(pics + c.source)) << "pixels changed";
        // Equal size is allowed, for a picture that lossless compression cannot make smaller;
        // growing is not.
        EXPECT_LE(fs::file_size(out + c.output), fs::file_size(pics + c.source));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 4);
    // These two must really shrink, otherwise a run that only copied poster.png would pass.
    EXPECT_LT(fs::file_size(out + "poster.png"), fs::file_size(pics + "poster.png"));
    EXPECT_LT(fs::file_size(out + "flat.png"), fs::file_size(pics + "flat.bmp"));
}

TEST(LosslessCliTest, EstimateSaysIdentical)
{
    const fixtures::TempDir home;
    const fixtures::TempDir root;
    fixtures::writePosterized(root.path() + "poster.png", 120, 90);

    const RunResult result =
        runBrvcompress({"--lossless", "--estimate", root.path() + "poster.png"},
                       {home.path() + "data", home.path(), {}});

    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Three decimals of 1 are what the estimate has to print when no pixel changes.
    EXPECT_NE(result.out.find("similarity 1.000"), std::string::npos) << result.out;
}

} // namespace
