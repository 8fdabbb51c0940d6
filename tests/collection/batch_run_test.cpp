#include "collection_fixture.h"
#include "core/text_utils.h"

#include <QDir>

#include <Magick++.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using BatchRunTest = CollectionFixture;

bool waitForRunEnd(TestWindow& window, int hidesBefore)
{
    return waitUntil([&] { return window.hides > hidesBefore && !window.loadingShown; });
}

TEST_F(BatchRunTest, OutputsNextToTheSourcesNeverReplaceAFile)
{
    const std::string photo = picture("photo.jpg", 640, 480);
    const std::string logo = picture("a.png", 120, 90);
    const std::string scan = picture("b.bmp", 200, 150);
    for (const std::string& path : {photo, logo, scan})
        m_collection->addPicture(q(path));
    ASSERT_TRUE(waitUntil([&] { return allLoaded(); }));

    for (const char* second : {"", "(0)"}) {
        const int hides = m_window.hides;
        m_collection->startBatch();
        EXPECT_EQ(m_window.loadingStates.back(), std::make_pair(0, 3));
        ASSERT_TRUE(waitForRunEnd(m_window, hides));
        EXPECT_TRUE(fs::exists(m_folder + "photo_brvyasuo" + second + ".jpg")) << second;
        EXPECT_TRUE(fs::exists(m_folder + "a_brvyasuo" + second + ".png")) << second;
    }
    EXPECT_TRUE(fs::exists(m_folder + "b.jpg"));
    EXPECT_TRUE(fs::exists(m_folder + "b_brvyasuo.jpg"));
    EXPECT_EQ(m_window.loadingStates.back(), std::make_pair(3, 3));
    EXPECT_FALSE(m_isRunning);
    EXPECT_EQ(m_window.openedFolders, (QStringList{q(m_folder), q(m_folder)}));
    // The rows show what the run wrote.
    EXPECT_EQ(m_window.rows[0][3], q(formatSize(fileSize(m_folder + "photo_brvyasuo(0).jpg"))));
    EXPECT_TRUE(QDir(q(m_folder)).entryList({".brvtmp*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(BatchRunTest, CustomFolderCollectsEveryOutput)
{
    const std::string out = freshFolder("out");
    m_collection->addPicture(q(picture("x.jpg")));
    m_collection->addPicture(q(picture("y.png")));
    ASSERT_TRUE(waitUntil([&] { return allLoaded(); }));
    m_window.customFolder = true;
    m_window.customOutput = q(out).chopped(1);
    const int hides = m_window.hides;
    m_collection->startBatch();
    ASSERT_TRUE(waitForRunEnd(m_window, hides));
    EXPECT_TRUE(fs::exists(out + "x.jpg"));
    EXPECT_TRUE(fs::exists(out + "y.png"));
    EXPECT_EQ(m_window.openedFolders, QStringList{q(out)});
}

TEST_F(BatchRunTest, StopFinishesThePictureInProgressOnly)
{
    for (int i = 0; i < 4; ++i)
        m_collection->addPicture(q(picture("s" + std::to_string(i) + ".jpg", 200, 200)));
    ASSERT_TRUE(waitUntil([&] { return allLoaded(); }));
    // The stop button of the progress dialog, pressed as soon as the first picture is done.
    m_window.onShowLoading = [this](int current, int) {
        if (current == 1)
            m_isRunning = false;
    };
    const int hides = m_window.hides;
    m_collection->startBatch();
    ASSERT_TRUE(waitForRunEnd(m_window, hides));
    EXPECT_TRUE(fs::exists(m_folder + "s0_brvyasuo.jpg"));
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(fs::exists(m_folder + "s" + std::to_string(i) + "_brvyasuo.jpg")) << i;
    // The folder that the next picture would have used is opened.
    EXPECT_EQ(m_window.openedFolders, QStringList{q(m_folder)});
    EXPECT_TRUE(idle());
}

TEST_F(BatchRunTest, BatchStartedWhileLoadsAreQueuedRunsFirst)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i)
        paths.push_back(picture("q" + std::to_string(i) + ".jpg", 800, 600));
    for (const std::string& path : paths)
        m_collection->addPicture(q(path));
    const int hides = m_window.hides;
    m_collection->startBatch();
    ASSERT_TRUE(waitForRunEnd(m_window, hides));
    ASSERT_TRUE(waitUntil([&] { return idle(); }));

    // Every picture is loaded once, by its own task or by the run, and always before its output.
    QStringList relevant;
    for (const QString& event : m_window.events) {
        if (event.startsWith("loaded") || event.startsWith("progress"))
            relevant << event;
    }
    EXPECT_EQ(relevant, (QStringList{"loaded 0", "progress 0", "loaded 1", "progress 1",
                                     "loaded 2", "progress 2"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(fs::exists(m_folder + "q" + std::to_string(i) + "_brvyasuo.jpg"));
    EXPECT_EQ(m_window.rows[2][1], "800*600");
}

TEST_F(BatchRunTest, PictureThatFailsLeavesItsRowAndTheRunGoesOn)
{
    const std::string broken = m_folder + "broken.jpg";
    std::ofstream(broken) << "not a picture";
    m_collection->addPicture(q(broken));
    m_collection->addPicture(q(picture("fine.jpg")));
    ASSERT_TRUE(waitUntil([&] { return allLoaded(); }));
    EXPECT_EQ(m_window.rows[0][1], "0*0");
    const int hides = m_window.hides;
    m_collection->startBatch();
    ASSERT_TRUE(waitForRunEnd(m_window, hides));
    EXPECT_TRUE(fs::exists(m_folder + "fine_brvyasuo.jpg"));
    EXPECT_FALSE(fs::exists(m_folder + "broken_brvyasuo.jpg"));
    EXPECT_EQ(m_window.loadingStates.back(), std::make_pair(2, 2));
}

} // namespace
