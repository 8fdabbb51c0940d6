/*
 * Runs compressPicture on small files made in a temporary folder, then compares its result with
 * what is on disk: the output's name and size, the error, and the files left behind. The fixture
 * turns a source path into a loaded item and passes it on with the settings for a level. Names are
 * expected to be tried in a fixed order, the plain one, then the suffixed one, then numbered ones,
 * with the first free name taken. The zip folder lies outside the test's own folder, so its entry
 * count is taken before each test and compared afterwards.
 */
#include "engine/picture_step.h"

#include "core/app_folders.h"
#include "core/text_utils.h"
#include "engine/image_ops.h"
#include "engine/output_names.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class PictureStepTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The folders have to exist before the entries are counted. The count is a baseline, so
        // entries already there do no harm, but another process adding or removing some during a
        // test would upset zipFolderClean.
        EnsureAppFolders();
        m_zipEntries = fixtures::entryCount(GetZipFolder());
    }

    // Fills in by hand the size and the loaded flag of the item. The flag is set even for a file
    // that cannot be decoded, which lets a test bring such a file as far as compressPicture.
    static PictureItem loadedItem(const std::string& source)
    {
        PictureItem item = buildPictureItem(source);
        item.originalSize = fileSize(source);
        item.isLoaded = true;
        return item;
    }

    // An empty folder means beside the source; it is replaced here, so compressPicture gets an
    // actual folder in each call.
    PictureStepResult run(const std::string& source, int level = 5, std::string folder = {})
    {
        const PictureItem item = loadedItem(source);
        return compressPicture(item, folder.empty() ? folderOf(source) : folder,
                               CompressionSettings::forBatch(level));
    }

    // Plain joining, which works because the temporary folder's path ends in a slash. A folder
    // passed on as output keeps that form, as in "out/".
    std::string at(const std::string& name) const { return m_dir.path() + name; }
    bool zipFolderClean() const { return fixtures::entryCount(GetZipFolder()) == m_zipEntries; }

    fixtures::TempDir m_dir;
    std::size_t m_zipEntries = 0;
};

TEST_F(PictureStepTest, OutputsBesideSourcesNeverReplaceAFile)
{
    fixtures::writeNoise(at("photo.png"), 120, 90);
    makeWorkingCopy(at("photo.png"), at("photo.jpg"), false);
    fixtures::writeGradient(at("a.png"), 120, 90);
    fixtures::writeGradient(at("b.bmp"), 60, 40);
    const std::string photo = fixtures::readBytes(at("photo.jpg"));
    const std::string a = fixtures::readBytes(at("a.png"));

    // The names expected from two runs in a row. The sources photo.jpg and a.png occupy their own
    // plain names, so the suffix comes at once; b.bmp becomes a JPEG, so b.jpg is still free for
    // its first run.
    const struct
    {
        const char* source;
        const char* first;
        const char* second;
    } cases[] = {{"photo.jpg", "photo_brvyasuo.jpg", "photo_brvyasuo(0).jpg"},
                 {"a.png", "a_brvyasuo.png", "a_brvyasuo(0).png"},
                 {"b.bmp", "b.jpg", "b_brvyasuo.jpg"}};
    for (const auto& c : cases) {
        // The first output stays in place, and that is what pushes the second run to the next
        // name.
        for (const char* expected : {c.first, c.second}) {
            const PictureStepResult result = run(at(c.source));
            ASSERT_TRUE(result.ok()) << result.error;
            EXPECT_EQ(result.outputPath, at(expected));
            EXPECT_EQ(fixtures::frameCount(result.outputPath), 1u);
            EXPECT_EQ(result.originalSize, fs::file_size(at(c.source)));
            EXPECT_LE(result.finalSize, result.originalSize);
        }
    }
    // Compared inside EXPECT_TRUE so that a failure does not print whole binary files.
    EXPECT_TRUE(fixtures::readBytes(at("photo.jpg")) == photo) << "a source changed";
    EXPECT_TRUE(fixtures::readBytes(at("a.png")) == a) << "a source changed";
    // Four files made above (photo.png, photo.jpg, a.png, b.bmp) plus three cases with two outputs
    // each.
    EXPECT_EQ(fixtures::entryCount(m_dir.path()), 10u)
        << "a temporary file was left beside the outputs";
    EXPECT_TRUE(zipFolderClean());
}

TEST_F(PictureStepTest, NamesWithLibraryPatternsAreTakenLiterally)
{
    // ImageMagick gives these parts of a file name a meaning: %d and %03d stand for a scene
    // number, a leading "png:" names a format, and [0] picks a frame. Taken that way, a picture
    // would be read from or written to another path.
    for (const char* name : {"x%d.jpg", "y%03d.png", "png:z.png", "w[0].png"}) {
        if (std::string(name).find("png") != std::string::npos) {
            fixtures::writePosterized(at(name), 40, 30);
        } else {
            fixtures::writeJpeg(at(name), 40, 30, 95);
        }
    }
    for (const auto& [name, output] :
         {std::pair{"x%d.jpg", "x%d_brvyasuo.jpg"}, std::pair{"y%03d.png", "y%03d_brvyasuo.png"},
          std::pair{"png:z.png", "png:z_brvyasuo.png"},
          std::pair{"w[0].png", "w[0]_brvyasuo.png"}}) {
        const PictureStepResult result = run(at(name));
        ASSERT_TRUE(result.ok()) << name << ": " << result.error;
        EXPECT_EQ(result.outputPath, at(output));
        EXPECT_EQ(fixtures::frameCount(result.outputPath), 1u) << output;
    }
    // Four sources and one output for each; an expanded pattern or a leftover temporary file would
    // change the count.
    EXPECT_EQ(fixtures::entryCount(m_dir.path()), 8u);
    EXPECT_TRUE(zipFolderClean());
}

// Pictures nothing makes smaller: the size reported is the size written, and a source already in
// the output's format is published as it is, so the output is never larger than the source.
TEST_F(PictureStepTest, OutputNotSmallerIsTheSmallestAtHand)
{
    // A separate folder leaves the plain output names free. It is made beforehand because a
    // missing output folder is an error, as CustomFolder checks.
    fs::create_directories(at("out"));
    fixtures::writeJpeg(at("tiny-low-quality.jpg"), 64, 64, 5);
    fixtures::writeGradient(at("logo-source.gif"), 40, 30, true, "gif");
    fixtures::writeGradient(at("clear.webp"), 12, 12, true, "webp");
    fixtures::writeGradient(at("tiny-palette.png"), 4, 4, false, "png8");

    const struct
    {
        const char* source;
        int level;
        bool sameFormat; // the source already is in the output's format
    } cases[] = {{"tiny-low-quality.jpg", 0, true},
                 {"tiny-palette.png", 0, true},
                 {"logo-source.gif", 0, false},
                 {"clear.webp", 0, false},
                 {"clear.webp", 50, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const PictureStepResult result = run(at(c.source), c.level, at("out/"));
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(result.finalSize, fs::file_size(result.outputPath));
        // Only a source already in the output's format can be published unchanged, so only there
        // is the source's size an upper limit. A converted picture may come out larger.
        if (c.sameFormat) {
            EXPECT_LE(result.finalSize, result.originalSize);
            // Equal sizes are taken to mean that the source itself was published, so the bytes
            // must agree as well.
            if (result.finalSize == result.originalSize) {
                EXPECT_TRUE(fixtures::sameBytes(result.outputPath, at(c.source)));
            }
        }
        // clear.webp runs twice, at levels 0 and 50; removing the output gives each run an empty
        // folder.
        fs::remove(result.outputPath);
    }
}

TEST_F(PictureStepTest, SmallerOutputReportsItsOwnSize)
{
    fixtures::writePosterized(at("big.png"), 300, 200);
    const PictureStepResult result = run(at("big.png"));
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.finalSize, fs::file_size(result.outputPath));
    EXPECT_LT(result.finalSize, result.originalSize);
    // Colour type 3 in a PNG is an indexed palette, which suits a posterized picture with its few
    // colours.
    EXPECT_EQ(fixtures::pngColourType(result.outputPath), 3);
}

TEST_F(PictureStepTest, AllNamesTakenFailsWithoutTouchingAnything)
{
    fixtures::writeGradient(at("a.png"), 32, 32);
    // Starts at 1 because candidate 0 is the plain name, which the source a.png already holds. The
    // folder then has exactly uniqueNameCandidates entries and no free name.
    for (int k = 1; k < uniqueNameCandidates; ++k) {
        fixtures::writeBytes(at(candidateName("a.png", k)), "keep");
    }
    const std::string source = fixtures::readBytes(at("a.png"));
    const PictureStepResult result = run(at("a.png"));
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("1000"), std::string::npos) << result.error;
    EXPECT_TRUE(result.outputPath.empty());
    EXPECT_EQ(fixtures::entryCount(m_dir.path()), static_cast<std::size_t>(uniqueNameCandidates));
    EXPECT_TRUE(fixtures::readBytes(at("a.png")) == source);
    // Index 1 is the bare suffix and index 2 is (0), so the number is the index less two: with
    // 1000 candidates the last, 999, is (997).
    EXPECT_EQ(fixtures::readBytes(at("a_brvyasuo(997).png")), "keep");
    EXPECT_TRUE(zipFolderClean());
}

TEST_F(PictureStepTest, DanglingLinkIsNeverWrittenThrough)
{
    fixtures::writeGradient(at("b.bmp"), 40, 30);
    // The link's target does not exist. A check that follows links would report b.jpg as free, and
    // writing to it would create target.jpg, so the link itself has to count as a taken name.
    fs::create_symlink(at("target.jpg"), at("b.jpg"));
    const PictureStepResult result = run(at("b.bmp"));
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.outputPath, at("b_brvyasuo.jpg"));
    EXPECT_FALSE(fs::exists(at("target.jpg")));
    EXPECT_TRUE(fs::is_symlink(at("b.jpg")));
}

TEST_F(PictureStepTest, FailedPictureLeavesNoFiles)
{
    fixtures::writeBytes(at("broken.jpg"), "not a picture");
    const PictureStepResult result = run(at("broken.jpg"));
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.error.empty());
    EXPECT_TRUE(result.outputPath.empty());
    // The one entry is the broken source itself.
    EXPECT_EQ(fixtures::entryCount(m_dir.path()), 1u);
    EXPECT_TRUE(zipFolderClean());
}

TEST_F(PictureStepTest, CustomFolder)
{
    fixtures::writeGradient(at("a.png"), 32, 32);
    fixtures::TempDir custom;
    fixtures::writeBytes(custom.path() + "a.png", "someone else's");
    const PictureItem item = loadedItem(at("a.png"));
    // The same folder without its final slash; batchOutputFolder has to give both spellings the
    // same result, ending in a slash.
    const std::string folder = custom.path().substr(0, custom.path().size() - 1);
    EXPECT_EQ(batchOutputFolder(item, folder), custom.path());
    EXPECT_EQ(batchOutputFolder(item, custom.path()), custom.path());
    EXPECT_EQ(batchOutputFolder(item, ""), m_dir.path());

    const PictureStepResult result = run(at("a.png"), 5, custom.path());
    ASSERT_TRUE(result.ok()) << result.error;
    // The clash is looked for in the output folder: a.png there belongs to someone else, so the
    // suffixed name is used and that file keeps its content.
    EXPECT_EQ(result.outputPath, custom.path() + "a_brvyasuo.png");
    EXPECT_EQ(fixtures::readBytes(custom.path() + "a.png"), "someone else's");

    // A folder that does not exist makes the step fail, and it must not be created along the way.
    const PictureStepResult missing = run(at("a.png"), 5, custom.path() + "missing/");
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(fs::exists(custom.path() + "missing"));
}

} // namespace
