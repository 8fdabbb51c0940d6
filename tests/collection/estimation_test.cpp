/*
 * Checks the size estimates that a collection shows in column 3 of its rows and keeps in each
 * record's sizeByLevel, indexed by level. The tests add generated pictures, wait for the
 * background work to rest, then change the level, remove pictures or start a run, and compare the
 * rows with the records and with files on disk. The parameterised test at the end holds the
 * estimates against what runs really write.
 */
#include "collection_fixture.h"
#include "core/app_folders.h"
#include "core/text_utils.h"

#include <QDir>

#include <Magick++.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>

namespace fs = std::filesystem;

namespace {

using EstimationTest = CollectionFixture;

TEST_F(EstimationTest, FillsEveryRowAndAnswersASeenLevelFromItsCache)
{
    std::vector<std::string> paths;
    for (const char* name : {"e0.jpg", "e1.png", "e2.bmp"})
        paths.push_back(picture(name, 160, 120));
    for (const std::string& path : paths)
        m_collection->addPicture(q(path));
    ASSERT_TRUE(waitUntil([&] { return allLoaded() && allEstimated(); }));
    std::vector<QString> atFive;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // No level has been set yet, so this reads the estimate for 5, the level a new collection
        // starts with.
        const std::uint32_t size = recordAt(static_cast<int>(i)).sizeByLevel[5];
        ASSERT_GT(size, 0u);
        EXPECT_LE(size, fileSize(paths[i]));
        EXPECT_EQ(m_window.rows[i][3], q(formatSize(size)));
        atFive.push_back(m_window.rows[i][3]);
    }

    m_collection->setLevel(40);
    // Checked without waiting: setLevel() itself has to replace the old size, or the row would
    // show level 5's size for level 40.
    EXPECT_EQ(m_window.rows[0][3], estimating);
    ASSERT_TRUE(waitUntil([&] { return allEstimated(); }));
    EXPECT_GT(recordAt(0).sizeByLevel[40], 0u);

    // With the sources gone, only the cache can answer level 5 again.
    for (const std::string& path : paths)
        fs::rename(path, path + ".away");
    m_collection->setLevel(5);
    ASSERT_TRUE(waitUntil([&] { return allEstimated(); }));
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(m_window.rows[i][3], atFive[i]);
    // Estimating must not leave files of its own in this folder.
    EXPECT_TRUE(QDir(q(GetZipFolder())).entryList(QDir::Files).isEmpty());
}

// A picture that cannot be estimated says so instead of estimating for ever, and the failure is
// kept like a size, so the next pass answers from it without decoding the file again.
TEST_F(EstimationTest, PictureThatCannotBeEstimatedSaysSo)
{
    const std::string broken = m_folder + "broken.png";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // picture is added.
    std::ofstream(broken) << "not a picture";
    m_collection->addPicture(q(broken));
    m_collection->addPicture(q(picture("fine.jpg", 160, 120)));
    // An unreadable picture has to count as loaded too, otherwise this wait would never end.
    ASSERT_TRUE(waitUntil([&] { return allLoaded() && allEstimated(); }));
    EXPECT_EQ(m_window.rows[0][3], "no estimate");
    // The failure mark sits in the same array as the sizes, so code that formats an entry has to
    // test for it first.
    EXPECT_EQ(recordAt(0).sizeByLevel[5], PictureRecord::failedEstimate);
    EXPECT_EQ(m_window.rows[1][3], q(formatSize(recordAt(1).sizeByLevel[5])));

    // Even a file that became readable meanwhile is answered from what the first pass found.
    fs::copy_file(m_folder + "fine.jpg", broken, fs::copy_options::overwrite_existing);
    // Leaving level 5 and coming back starts a new pass for it; the pass at 40 is not waited for.
    m_collection->setLevel(40);
    m_collection->setLevel(5);
    ASSERT_TRUE(waitUntil([&] { return allEstimated(); }));
    EXPECT_EQ(m_window.rows[0][3], "no estimate");
    EXPECT_EQ(recordAt(0).sizeByLevel[5], PictureRecord::failedEstimate);
}

TEST_F(EstimationTest, EmptyListEndsAtOnce)
{
    m_collection->setLevel(30);
    EXPECT_TRUE(waitUntil([&] { return !m_collection->isWorking(); }));
    EXPECT_EQ(m_collection->level(), 30);
}

TEST_F(EstimationTest, StopsForABatchRunWhoseSizesStayInTheRows)
{
    for (int i = 0; i < 4; ++i)
        m_collection->addPicture(q(picture("b" + std::to_string(i) + ".jpg", 400, 300)));
    ASSERT_TRUE(waitUntil([&] { return allLoaded(); }));
    m_collection->setLevel(60);
    // Without estimates still under way there would be nothing for the run to stop.
    ASSERT_TRUE(m_collection->isWorking());
    const qsizetype eventsBefore = m_window.events.size();
    ASSERT_TRUE(runBatch());
    ASSERT_TRUE(waitUntil([&] { return idle(); }));

    // Once the run is on, sizes come only from it: one before each progress step. Estimates
    // already on their way when the run started may arrive first.
    const QStringList during =
        m_window.events.mid(eventsBefore, m_window.eventsAtRunEnd.back() - eventsBefore);
    // Four pictures with a size and a progress event each make 8; whatever precedes the last 8 was
    // sent by the estimation.
    ASSERT_GE(during.size(), 8);
    const QStringList early = during.mid(0, during.size() - 8);
    EXPECT_LE(early.size(), defaultJobs());
    // The filter keeps the entries containing "size ", so the lists are equal only if no other
    // kind of event came early.
    EXPECT_EQ(early.filter(QStringLiteral("size ")), early);
    EXPECT_EQ(during.mid(during.size() - 8),
              (QStringList{"size 0", "progress 0", "size 1", "progress 1", "size 2", "progress 2",
                           "size 3", "progress 3"}));
    for (int i = 0; i < 4; ++i) {
        const std::string source = m_folder + "b" + std::to_string(i) + ".jpg";
        const std::uint32_t written =
            fileSize(m_folder + "b" + std::to_string(i) + "_brvyasuo.jpg");
        // A row shows the smaller of the two sizes: for a source of 12000 bytes, a result of 9000
        // shows 9000 and one of 13000 shows 12000.
        const std::uint32_t shown = written < fileSize(source) ? written : fileSize(source);
        EXPECT_EQ(m_window.rows[i][3], q(formatSize(shown))) << i;
    }
}

TEST_F(EstimationTest, RemovingPicturesWhileEstimatingKeepsSizesWithTheirRows)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i)
        paths.push_back(picture("r" + std::to_string(i) + ".jpg", 500, 400));
    for (const std::string& path : paths)
        m_collection->addPicture(q(path));
    ASSERT_TRUE(waitUntil([&] { return allLoaded(); }));
    m_collection->setLevel(50);
    m_collection->requestRemove(idAt(0));
    // The first removal has already moved the next picture up to row 0, so the two calls remove r0
    // and r1, and row i now holds paths[i + 2].
    m_collection->requestRemove(idAt(0));
    ASSERT_TRUE(waitUntil([&] { return idle() && allEstimated(); }));
    ASSERT_EQ(m_window.rows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const PictureRecord record = recordAt(i);
        EXPECT_EQ(record.item.sourcePath, paths[i + 2]);
        EXPECT_EQ(m_window.rows[i][3], q(formatSize(record.sizeByLevel[50]))) << i;
    }
}

struct FaithfulCase
{
    // The extension decides the picture's format, and the part before the dot becomes the test's
    // name.
    std::string name;
    /// Writes the picture to the path.
    std::function<void(const std::string&)> make;
};

// GoogleTest finds this by its name and prints the case with it instead of dumping the struct's
// bytes.
void PrintTo(const FaithfulCase& faithful, std::ostream* out)
{
    *out << faithful.name;
}

class EstimateIsWhatARunWrites : public CollectionFixture,
                                 public testing::WithParamInterface<FaithfulCase>
{
};

// The estimate shown for a level is the size a run at that level writes, at every level: the
// estimate and the run make the picture the same way.
TEST_P(EstimateIsWhatARunWrites, AtEveryLevel)
{
    const std::string path = m_folder + GetParam().name;
    GetParam().make(path);
    m_collection->addPicture(q(path));
    ASSERT_TRUE(waitUntil([&] { return allLoaded() && allEstimated(); }));
    for (int level = 0; level <= 100; level += 5) {
        m_collection->setLevel(level);
        ASSERT_TRUE(waitUntil([&] { return allEstimated(); })) << level;
        // Read before the run starts, so a size reported by the run cannot stand in for the
        // estimate.
        const std::uint32_t estimate = recordAt(0).sizeByLevel[static_cast<std::size_t>(level)];
        ASSERT_NE(estimate, 0u) << level;
        ASSERT_NE(estimate, PictureRecord::failedEstimate) << level;
        // A new folder for each level, so the single file found in it can only come from this run.
        const std::string out = freshFolder("level" + std::to_string(level));
        // The folder path ends in a slash, which is cut off for the run but needed again below to
        // build the file's path.
        ASSERT_TRUE(runBatch(q(out).chopped(1))) << level;
        const auto outputs = QDir(q(out)).entryList(QDir::Files);
        ASSERT_EQ(outputs.size(), 1) << level;
        EXPECT_EQ(fileSize(out + outputs[0].toStdString()), estimate) << "level " << level;
    }
}

void makeAlphaPng(const std::string& path)
{
    // A soft-edged disc over transparency: the palette path with partial alpha.
    Magick::Image image;
    image.size(Magick::Geometry(120, 90));
    image.read("radial-gradient:orange-none");
    image.write(path);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, EstimateIsWhatARunWrites,
    testing::Values(
        FaithfulCase{"alpha.png", makeAlphaPng},
        FaithfulCase{"photo.jpg", [](const std::string& path) { makePicture(path, 200, 150); }},
        FaithfulCase{"plain.gif", [](const std::string& path) { makePicture(path, 90, 70); }}),
    [](const testing::TestParamInfo<FaithfulCase>& info) {
        // Test names may hold only letters, digits and underscores, so "alpha.png" becomes
        // "alpha". Two cases that differ only in their extension would clash.
        return QString::fromStdString(info.param.name).section('.', 0, 0).toStdString();
    });

} // namespace
