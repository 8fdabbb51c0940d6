#include "collection_fixture.h"
#include "core/app_folders.h"
#include "core/text_utils.h"
#include "engine/picture_io.h"

#include <QDir>

#include <Magick++.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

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
        m_collection->startBatch(m_window.batch);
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
    m_window.batch.outputFolder = q(out).chopped(1);
    const int hides = m_window.hides;
    m_collection->startBatch(m_window.batch);
    ASSERT_TRUE(waitForRunEnd(m_window, hides));
    EXPECT_TRUE(fs::exists(out + "x.jpg"));
    EXPECT_TRUE(fs::exists(out + "y.png"));
    EXPECT_EQ(m_window.openedFolders, QStringList{q(out)});
}

TEST_F(BatchRunTest, StopStartsNoMorePicturesAndFinishesTheStartedOnes)
{
    // More pictures than the run compresses at once, so some are never started.
    const int jobs = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    const int count = jobs + 3;
    for (int i = 0; i < count; ++i)
        m_collection->addPicture(q(picture("s" + std::to_string(i) + ".jpg", 200 + i, 150)));
    ASSERT_TRUE(waitUntil([&] { return allLoaded(); }));
    // The stop button of the progress dialog, pressed as soon as the first picture is done.
    m_window.onShowLoading = [this](int current, int) {
        if (current == 1)
            m_isRunning = false;
    };
    const int hides = m_window.hides;
    m_collection->startBatch(m_window.batch);
    ASSERT_TRUE(waitForRunEnd(m_window, hides));

    // The outputs are those of the pictures started before the stop: a leading part of the list,
    // at most one run's worth of pictures, each one whole.
    int written = 0;
    while (written < count &&
           fs::exists(m_folder + "s" + std::to_string(written) + "_brvyasuo.jpg"))
        ++written;
    EXPECT_GE(written, 1);
    EXPECT_LE(written, jobs);
    for (int i = 0; i < count; ++i) {
        const std::string output = m_folder + "s" + std::to_string(i) + "_brvyasuo.jpg";
        if (i >= written) {
            EXPECT_FALSE(fs::exists(output)) << i;
            continue;
        }
        Magick::Image image;
        ASSERT_NO_THROW(readPictureFile(image, output)) << i;
        EXPECT_EQ(image.columns(), static_cast<std::size_t>(200 + i));
    }
    EXPECT_TRUE(QDir(q(m_folder)).entryList({".brvtmp*"}, QDir::Files | QDir::Hidden).isEmpty());
    // The estimation resumes after the run with scratch files of its own: the scratch folder is
    // looked at once it rests.
    ASSERT_TRUE(waitUntil([&] { return !m_collection->estimator().isWorking(); }));
    EXPECT_TRUE(QDir(q(GetZipFolder())).entryList(QDir::Files).isEmpty());
    // The folder that the next picture would have used is opened.
    EXPECT_EQ(m_window.openedFolders, QStringList{q(m_folder)});
    EXPECT_TRUE(idle());
}

TEST_F(BatchRunTest, PicturesFinishingOutOfOrderAreNamedAndReportedInListOrder)
{
    // One output name for all four; the large first picture finishes after the small ones.
    const std::vector<std::pair<std::string, int>> pictures = {
        {"p.jpg", 1600}, {"p.bmp", 64}, {"p.gif", 80}, {"p.tiff", 96}};
    for (const auto& [name, width] : pictures)
        m_collection->addPicture(q(picture(name, width, width * 3 / 4)));
    ASSERT_TRUE(waitUntil([&] { return allLoaded() && allEstimated(); }));
    const qsizetype eventsBefore = m_window.events.size();
    const int hides = m_window.hides;
    m_collection->startBatch(m_window.batch);
    ASSERT_TRUE(waitForRunEnd(m_window, hides));

    const std::vector<std::string> outputs = {"p_brvyasuo.jpg", "p_brvyasuo(0).jpg",
                                              "p_brvyasuo(1).jpg", "p_brvyasuo(2).jpg"};
    QStringList expectedEvents;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        Magick::Image image;
        ASSERT_NO_THROW(readPictureFile(image, m_folder + outputs[i])) << outputs[i];
        EXPECT_EQ(image.columns(), static_cast<std::size_t>(pictures[i].second)) << outputs[i];
        EXPECT_EQ(m_window.rows[i][3], q(formatSize(fileSize(m_folder + outputs[i])))) << i;
        expectedEvents << QStringLiteral("size %1").arg(i) << QStringLiteral("progress %1").arg(i);
    }
    EXPECT_EQ(m_window.events.mid(eventsBefore), expectedEvents);
    std::vector<std::pair<int, int>> expectedStates;
    for (int i = 0; i <= 4; ++i)
        expectedStates.emplace_back(i, 4);
    EXPECT_EQ(std::vector(m_window.loadingStates.end() - 5, m_window.loadingStates.end()),
              expectedStates);
    EXPECT_EQ(m_window.openedFolders, QStringList{q(m_folder)});
}

TEST_F(BatchRunTest, BatchStartedWhileLoadsAreQueuedRunsFirst)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i)
        paths.push_back(picture("q" + std::to_string(i) + ".jpg", 800, 600));
    for (const std::string& path : paths)
        m_collection->addPicture(q(path));
    const int hides = m_window.hides;
    m_collection->startBatch(m_window.batch);
    ASSERT_TRUE(waitForRunEnd(m_window, hides));
    ASSERT_TRUE(waitUntil([&] { return idle(); }));

    // Every picture is loaded once, by its own task or by the run, and always before its output.
    QStringList relevant;
    for (const QString& event : m_window.events) {
        if (event.startsWith("loaded") || event.startsWith("progress"))
            relevant << event;
    }
    // The loads already in flight end first, in any order; the run loads the others itself.
    ASSERT_EQ(relevant.size(), 6);
    for (int i = 0; i < 3; ++i) {
        const qsizetype loaded = relevant.indexOf(QStringLiteral("loaded %1").arg(i));
        ASSERT_GE(loaded, 0) << i;
        EXPECT_LT(loaded, relevant.indexOf(QStringLiteral("progress %1").arg(i))) << i;
    }
    EXPECT_EQ(relevant.filter("progress"), (QStringList{"progress 0", "progress 1", "progress 2"}));
    EXPECT_LE(relevant.indexOf("progress 0"), defaultJobs());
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
    // The row says it cannot be read, with the library's reason, instead of a 0*0 picture.
    EXPECT_TRUE(m_window.rows[0][1].startsWith("unreadable: "))
        << m_window.rows[0][1].toStdString();
    EXPECT_GT(m_window.rows[0][1].size(), QStringLiteral("unreadable: ").size());
    const int hides = m_window.hides;
    m_collection->startBatch(m_window.batch);
    ASSERT_TRUE(waitForRunEnd(m_window, hides));
    EXPECT_TRUE(fs::exists(m_folder + "fine_brvyasuo.jpg"));
    EXPECT_FALSE(fs::exists(m_folder + "broken_brvyasuo.jpg"));
    EXPECT_EQ(m_window.loadingStates.back(), std::make_pair(2, 2));
    // The failed row says so, the good one shows its size, and one report names the failure.
    EXPECT_TRUE(m_window.rows[0][3].startsWith("failed: ")) << m_window.rows[0][3].toStdString();
    EXPECT_EQ(m_window.rows[1][3], q(formatSize(fileSize(m_folder + "fine_brvyasuo.jpg"))));
    ASSERT_EQ(m_window.failureReports.size(), 1u);
    EXPECT_EQ(m_window.failureReports[0].second, 2);
    ASSERT_EQ(m_window.failureReports[0].first.size(), 1u);
    EXPECT_EQ(m_window.failureReports[0].first[0].name, "broken.jpg");
    EXPECT_EQ("failed: " + m_window.failureReports[0].first[0].reason, m_window.rows[0][3]);
}

// An output folder that is gone by the time the run starts fails every picture; each row says
// so, the run goes to its end and one report lists them in list order.
TEST_F(BatchRunTest, OutputFolderThatVanishedFailsEveryPictureVisibly)
{
    const std::string out = freshFolder("out");
    for (const char* name : {"c.jpg", "a.png", "b.jpg"})
        m_collection->addPicture(q(picture(name)));
    ASSERT_TRUE(waitUntil([&] { return allLoaded(); }));
    m_window.batch.outputFolder = q(out).chopped(1);
    fs::remove_all(out);
    const int hides = m_window.hides;
    m_collection->startBatch(m_window.batch);
    ASSERT_TRUE(waitForRunEnd(m_window, hides));
    EXPECT_EQ(m_window.loadingStates.back(), std::make_pair(3, 3));
    for (const TestWindow::Row& row : m_window.rows)
        EXPECT_TRUE(row[3].startsWith("failed: ") && row[3].size() > 8) << row[3].toStdString();
    ASSERT_EQ(m_window.failureReports.size(), 1u);
    const auto& [failures, count] = m_window.failureReports[0];
    EXPECT_EQ(count, 3);
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures[0].name, "c.jpg");
    EXPECT_EQ(failures[1].name, "a.png");
    EXPECT_EQ(failures[2].name, "b.jpg");
    EXPECT_FALSE(fs::exists(out));

    // A run that works afterwards reports nothing and its rows show sizes again.
    fs::create_directories(out);
    const int hidesAfterFailures = m_window.hides;
    m_collection->startBatch(m_window.batch);
    ASSERT_TRUE(waitForRunEnd(m_window, hidesAfterFailures));
    EXPECT_EQ(m_window.failureReports.size(), 1u);
    EXPECT_EQ(m_window.rows[0][3], q(formatSize(fileSize(out + "c.jpg"))));
}

} // namespace
