#include "collection_fixture.h"
#include "core/app_folders.h"
#include "engine/picture_io.h"

#include <QDir>

#include <Magick++.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Every file left in the folder must be a whole picture: no output is ever cut short under its
// final name, and no temporary output is left behind.
void expectOnlyWholePictures(const std::string& folder)
{
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.starts_with(".brvtmp")) << name;
        Magick::Image image;
        EXPECT_NO_THROW(readPictureFile(image, entry.path().string())) << name;
    }
}

class ShutdownTest : public CollectionFixture, public testing::WithParamInterface<int>
{
protected:
    void addPictures(int count)
    {
        for (int i = 0; i < count; ++i)
            m_collection->addPicture(q(picture("d" + std::to_string(i) + ".jpg", 700, 500)));
    }
};

TEST_P(ShutdownTest, DestroyedInTheMiddleOfABatch)
{
    addPictures(6);
    ASSERT_TRUE(waitUntil([&] { return allLoaded(); }));
    m_collection->startBatch({});
    // Destroyed once the run is under way, at a different picture each round.
    const int progressWanted = GetParam();
    ASSERT_TRUE(waitUntil([&] { return m_window.loadingStates.back().first >= progressWanted; }));
    m_collection.reset();
    expectOnlyWholePictures(m_folder);
}

TEST_P(ShutdownTest, DestroyedInTheMiddleOfAnEstimationPass)
{
    addPictures(4);
    ASSERT_TRUE(waitUntil([&] { return m_collection->isWorking(); }));
    const int sizesWanted = GetParam();
    waitUntil([&] { return m_window.events.filter("size").size() >= sizesWanted; }, 20000);
    m_collection.reset();
    EXPECT_TRUE(QDir(q(GetZipFolder())).entryList(QDir::Files).isEmpty());
}

// Closing during a run stops it; the window closes once the run has ended, with every picture
// it started written whole and the others left alone.
TEST_P(ShutdownTest, StopDuringABatchEndsItWithWholeOutputs)
{
    addPictures(3);
    ASSERT_TRUE(waitUntil([&] { return allLoaded(); }));
    m_collection->startBatch({});
    ASSERT_TRUE(waitUntil([&] { return m_window.loadingStates.back().first >= GetParam() % 2; }));
    m_collection->stopRun();
    ASSERT_TRUE(waitUntil([&] { return m_window.hides == 1; }));
    EXPECT_FALSE(m_collection->isRunning());
    const RunAccount& account = m_window.accounts.at(0);
    m_collection.reset();
    int written = 0;
    for (int i = 0; i < 3; ++i)
        written += fs::exists(m_folder + "d" + std::to_string(i) + "_brvyasuo.jpg") ? 1 : 0;
    EXPECT_EQ(written, account.written);
    EXPECT_EQ(account.written + account.notStarted, 3);
    expectOnlyWholePictures(m_folder);
}

INSTANTIATE_TEST_SUITE_P(Rounds, ShutdownTest, testing::Values(0, 1, 2, 3));

} // namespace
