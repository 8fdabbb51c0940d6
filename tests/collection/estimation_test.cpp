#include "collection_fixture.h"
#include "core/app_folders.h"
#include "core/text_utils.h"

#include <QDir>

#include <filesystem>
#include <fstream>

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
        const std::uint32_t size =
            m_collection->estimator().job(static_cast<int>(i)).sizeByLevel[5];
        ASSERT_GT(size, 0u);
        EXPECT_LE(size, fileSize(paths[i]));
        EXPECT_EQ(m_window.rows[i][3], q(formatSize(size)));
        atFive.push_back(m_window.rows[i][3]);
    }

    m_collection->setLevel(40);
    EXPECT_EQ(m_window.rows[0][3], estimating);
    ASSERT_TRUE(waitUntil([&] { return allEstimated(); }));
    EXPECT_GT(m_collection->estimator().job(0).sizeByLevel[40], 0u);

    // With the sources gone, only the cache can answer level 5 again.
    for (const std::string& path : paths)
        fs::rename(path, path + ".away");
    m_collection->setLevel(5);
    ASSERT_TRUE(waitUntil([&] { return allEstimated(); }));
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(m_window.rows[i][3], atFive[i]);
    EXPECT_TRUE(QDir(q(GetZipFolder())).entryList(QDir::Files).isEmpty());
}

// A picture that cannot be estimated says so instead of estimating for ever, and the failure is
// kept like a size, so the next pass answers from it without decoding the file again.
TEST_F(EstimationTest, PictureThatCannotBeEstimatedSaysSo)
{
    const std::string broken = m_folder + "broken.png";
    std::ofstream(broken) << "not a picture";
    m_collection->addPicture(q(broken));
    m_collection->addPicture(q(picture("fine.jpg", 160, 120)));
    ASSERT_TRUE(waitUntil(
        [&] { return allLoaded() && allEstimated() && !m_collection->estimator().isWorking(); }));
    EXPECT_EQ(m_window.rows[0][3], "no estimate");
    EXPECT_EQ(m_collection->estimator().job(0).sizeByLevel[5], EstimateJob::failed);
    EXPECT_EQ(m_window.rows[1][3], q(formatSize(m_collection->estimator().job(1).sizeByLevel[5])));

    // Even a file that became readable meanwhile is answered from what the first pass found.
    fs::copy_file(m_folder + "fine.jpg", broken, fs::copy_options::overwrite_existing);
    m_collection->setLevel(40);
    m_collection->setLevel(5);
    ASSERT_TRUE(
        waitUntil([&] { return allEstimated() && !m_collection->estimator().isWorking(); }));
    EXPECT_EQ(m_window.rows[0][3], "no estimate");
}

TEST_F(EstimationTest, EmptyListEndsAtOnce)
{
    m_collection->setLevel(30);
    EXPECT_TRUE(waitUntil([&] { return !m_collection->estimator().isWorking(); }));
    EXPECT_EQ(m_collection->estimator().level(), 30);
}

TEST_F(EstimationTest, StopsForABatchRunWhoseSizesStayInTheRows)
{
    for (int i = 0; i < 4; ++i)
        m_collection->addPicture(q(picture("b" + std::to_string(i) + ".jpg", 400, 300)));
    ASSERT_TRUE(waitUntil([&] { return allLoaded(); }));
    m_collection->setLevel(60);
    ASSERT_TRUE(m_collection->estimator().isWorking());
    const int hides = m_window.hides;
    const qsizetype eventsBefore = m_window.events.size();
    m_collection->startBatch(m_window.batch);
    ASSERT_TRUE(waitUntil([&] { return m_window.hides > hides && idle(); }));
    ASSERT_TRUE(waitUntil([&] { return !m_collection->estimator().isWorking(); }));

    // Once the run is on, sizes come only from it: one before each progress step. An estimate
    // already on its way when the run started may arrive first.
    QStringList during = m_window.events.mid(eventsBefore);
    if (during.size() > 8)
        during.removeFirst();
    EXPECT_EQ(during, (QStringList{"size 0", "progress 0", "size 1", "progress 1", "size 2",
                                   "progress 2", "size 3", "progress 3"}));
    for (int i = 0; i < 4; ++i) {
        const std::string source = m_folder + "b" + std::to_string(i) + ".jpg";
        const std::uint32_t written =
            fileSize(m_folder + "b" + std::to_string(i) + "_brvyasuo.jpg");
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
    m_collection->requestRemove(0);
    m_collection->requestRemove(0);
    ASSERT_TRUE(waitUntil([&] { return idle() && allEstimated(); }));
    ASSERT_EQ(m_window.rows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const EstimateJob job = m_collection->estimator().job(i);
        EXPECT_EQ(job.sourcePath, paths[i + 2]);
        EXPECT_EQ(m_window.rows[i][3], q(formatSize(job.sizeByLevel[50]))) << i;
    }
}

} // namespace
