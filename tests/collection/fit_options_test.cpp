#include "collection_fixture.h"
#include "core/text_utils.h"
#include "engine/compression_mark.h"

#include <Magick++.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using FitOptionsTest = CollectionFixture;

OutputOptions fitting(ResizeRule resize, OutputFormat format = OutputFormat::Auto)
{
    OutputOptions options;
    options.resize = resize;
    options.format = format;
    return options;
}

// The picture read from the file's bytes: the program's image policy lets the library read no
// file by name.
Magick::Image readImage(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    Magick::Image image;
    // Size and format are what is checked: the library's warning about a WebP's XMP chunk (its
    // reader cannot take the chunk as the container names it) does not matter here.
    image.quiet(true);
    image.read(Magick::Blob(bytes.data(), bytes.size()));
    return image;
}

std::size_t entryCount(const std::string& folder)
{
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

struct WindowFitCase
{
    const char* name;
    OutputOptions options;
    const char* outputName;
    std::size_t columns;
    std::size_t rows;
    const char* format; // as the image library names what it reads
};

void PrintTo(const WindowFitCase& fit, std::ostream* out)
{
    *out << fit.name;
}

class WindowFitTest : public CollectionFixture, public testing::WithParamInterface<WindowFitCase>
{
};

// The size and format chosen reach the estimate and the run alike: the row's estimate is the size
// of the file the run writes, of the size and format asked and named after it.
TEST_P(WindowFitTest, EstimateAndRunFollowTheSizeAndFormat)
{
    const WindowFitCase& fit = GetParam();
    const std::string path = picture("photo.jpg", 400, 300);
    m_collection->setOutputOptions(fit.options);
    m_collection->addPicture(q(path));
    ASSERT_TRUE(waitUntil([&] { return allLoaded() && allEstimated(); }));
    const std::uint32_t estimate = recordAt(0).sizeByLevel[5];
    ASSERT_GT(estimate, 0u);

    const std::string out = freshFolder("out");
    ASSERT_TRUE(runBatch(q(out)));
    const std::string output = out + fit.outputName;
    ASSERT_TRUE(fs::exists(output)) << m_window.events.join(' ').toStdString();
    EXPECT_EQ(fs::file_size(output), estimate);
    const Magick::Image written = readImage(output);
    EXPECT_EQ(written.columns(), fit.columns);
    EXPECT_EQ(written.rows(), fit.rows);
    EXPECT_EQ(written.magick(), fit.format);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowFitTest,
    testing::Values(
        WindowFitCase{"asItIs", {}, "photo.jpg", 400, 300, "JPEG"},
        WindowFitCase{"longEdge", fitting({ResizeMode::LongEdge, 200}), "photo.jpg", 200, 150,
                      "JPEG"},
        WindowFitCase{"halfAsWebp", fitting({ResizeMode::Percent, 50}, OutputFormat::Webp),
                      "photo.webp", 200, 150, "WEBP"},
        WindowFitCase{"avif", fitting({}, OutputFormat::Avif), "photo.avif", 400, 300, "HEIC"}),
    [](const testing::TestParamInfo<WindowFitCase>& info) { return std::string(info.param.name); });

// A folder added and saved into one folder with its tree kept comes back as the same tree under
// it; a file added alone goes to the top.
TEST_F(FitOptionsTest, KeptFoldersRecreateTheAddedTree)
{
    const std::string tree = freshFolder("tree");
    fs::create_directories(tree + "a/b");
    makePicture(tree + "a/b/deep.png", 40, 30);
    makePicture(tree + "top.jpg", 40, 30);
    const std::string single = picture("single.jpg", 40, 30);
    OutputOptions keepFolders;
    keepFolders.keepFolders = true;
    m_collection->setOutputOptions(keepFolders);
    ASSERT_TRUE(m_collection->addFolder(q(tree)));
    ASSERT_TRUE(m_collection->addPicture(q(single)));

    const std::string out = freshFolder("out");
    ASSERT_TRUE(runBatch(q(out)));
    for (const char* written : {"a/b/deep.png", "top.jpg", "single.jpg"})
        EXPECT_TRUE(fs::is_regular_file(out + written)) << written;
    EXPECT_EQ(entryCount(out), 3u);
}

// A picture this program made is known when listed and left out of the run, whose other pictures
// are written; asked to include such pictures, the run compresses it as well.
TEST_F(FitOptionsTest, PictureMadeHereIsLeftOutUnlessIncluded)
{
    const std::string made = freshFolder("made");
    makePicture(made + "first.jpg", 120, 90);
    m_collection->addPicture(q(made + "first.jpg"));
    ASSERT_TRUE(waitUntil([&] { return allLoaded() && allEstimated(); }));
    ASSERT_TRUE(runBatch());
    const std::string output = made + "first_brvyasuo.jpg";
    ASSERT_TRUE(fileCarriesCompressionMark(output));

    useJobs(2);
    m_collection->addPicture(q(output));
    m_collection->addPicture(q(picture("fresh.jpg", 120, 90)));
    ASSERT_TRUE(waitUntil([&] { return allLoaded() && allEstimated(); }));
    EXPECT_TRUE(recordAt(0).madeHere);
    EXPECT_FALSE(recordAt(1).madeHere);

    const std::string out = freshFolder("out");
    ASSERT_TRUE(runBatch(q(out)));
    EXPECT_EQ(m_window.accounts.back().total, 1);
    EXPECT_TRUE(fs::exists(out + "fresh.jpg"));
    EXPECT_FALSE(fs::exists(out + "first_brvyasuo.jpg"));

    OutputOptions include;
    include.includeCompressed = true;
    m_collection->setOutputOptions(include);
    ASSERT_TRUE(waitUntil([&] { return allEstimated(); }));
    ASSERT_TRUE(runBatch(q(out)));
    // The fresh picture is written already, in the same way: only the one included now runs.
    EXPECT_EQ(m_window.accounts.back().total, 1);
    EXPECT_TRUE(fs::exists(out + "first_brvyasuo.jpg"));
    EXPECT_FALSE(fs::exists(out + "fresh_brvyasuo.jpg"));
}

} // namespace
