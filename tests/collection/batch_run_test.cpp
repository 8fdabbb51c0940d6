#include "collection_fixture.h"
#include "core/app_folders.h"
#include "core/text_utils.h"
#include "engine/picture_io.h"

#include <QDir>

#include <Magick++.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using BatchRunTest = CollectionFixture;

TEST_F(BatchRunTest, OutputsNextToTheSourcesNeverReplaceAFile)
{
    const std::string photo = picture("photo.jpg", 640, 480);
    const std::string logo = picture("a.png", 120, 90);
    const std::string scan = picture("b.bmp", 200, 150);
    for (const std::string& path : {photo, logo, scan})
        m_collection->addPicture(q(path));
    ASSERT_TRUE(waitUntil([&] { return allLoaded(); }));

    for (const char* second : {"", "(0)"}) {
        // Another level, so the second run makes every picture again.
        if (*second)
            m_collection->setLevel(40);
        const std::size_t statesBefore = m_window.loadingStates.size();
        ASSERT_TRUE(runBatch());
        EXPECT_EQ(m_window.loadingStates[statesBefore], std::make_pair(0, 3));
        EXPECT_TRUE(fs::exists(m_folder + "photo_brvyasuo" + second + ".jpg")) << second;
        EXPECT_TRUE(fs::exists(m_folder + "a_brvyasuo" + second + ".png")) << second;
    }
    EXPECT_TRUE(fs::exists(m_folder + "b.jpg"));
    EXPECT_TRUE(fs::exists(m_folder + "b_brvyasuo.jpg"));
    EXPECT_EQ(m_window.loadingStates.back(), std::make_pair(3, 3));
    EXPECT_FALSE(m_collection->isRunning());
    for (const RunAccount& account : m_window.accounts) {
        EXPECT_EQ(account.outputFolders, std::vector<QString>{q(m_folder)});
        EXPECT_TRUE(account.chosenFolder.isEmpty());
    }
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
    ASSERT_TRUE(runBatch(q(out).chopped(1)));
    EXPECT_TRUE(fs::exists(out + "x.jpg"));
    EXPECT_TRUE(fs::exists(out + "y.png"));
    EXPECT_EQ(m_window.accounts.back().outputFolders, std::vector<QString>{q(out)});
    EXPECT_EQ(m_window.accounts.back().chosenFolder, q(out).chopped(1));
}

TEST_F(BatchRunTest, StopStartsNoMorePicturesAndFinishesTheStartedOnes)
{
    // More pictures than the run compresses at once, so some are never started.
    const int jobs = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    const int count = jobs + 3;
    for (int i = 0; i < count; ++i)
        m_collection->addPicture(q(picture("s" + std::to_string(i) + ".jpg", 200 + i, 150)));
    ASSERT_TRUE(waitUntil([&] { return allLoaded(); }));
    // The stop button of the progress dialog, pressed as soon as the first picture is done,
    // while the run waits to tell the next step.
    QObject::connect(
        &m_collection->events(), &CollectionEvents::runProgress, &m_collection->events(),
        [this] { m_gate.pass(); }, Qt::DirectConnection);
    m_window.onProgress = [this](int done, int) {
        if (done == 1) {
            m_collection->stopRun();
            m_gate.open();
        }
    };
    ASSERT_TRUE(runBatch());
    ASSERT_EQ(m_window.stoppings.size(), 1u);
    ASSERT_EQ(m_window.accounts.size(), 1u);
    const RunAccount& account = m_window.accounts[0];
    EXPECT_TRUE(account.stopped);
    EXPECT_EQ(account.total, count);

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
    EXPECT_EQ(account.written, written);
    EXPECT_EQ(account.notStarted, count - written);
    // Those the run had started when stop was asked for, but for the one whose step it told.
    EXPECT_LE(m_window.stoppings[0], written - 1);
    EXPECT_TRUE(QDir(q(m_folder)).entryList({".brvtmp*"}, QDir::Files | QDir::Hidden).isEmpty());
    // The estimation resumes after the run with scratch files of its own: the scratch folder is
    // looked at once it rests.
    ASSERT_TRUE(waitUntil([&] { return allEstimated(); }));
    EXPECT_TRUE(QDir(q(GetZipFolder())).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(account.outputFolders, std::vector<QString>{q(m_folder)});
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
    ASSERT_TRUE(runBatch());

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
    EXPECT_EQ(m_window.events.mid(eventsBefore, m_window.eventsAtRunEnd.back() - eventsBefore),
              expectedEvents);
    std::vector<std::pair<int, int>> expectedStates;
    for (int i = 0; i <= 4; ++i)
        expectedStates.emplace_back(i, 4);
    EXPECT_EQ(std::vector(m_window.loadingStates.end() - 5, m_window.loadingStates.end()),
              expectedStates);
    EXPECT_EQ(m_window.accounts.back().outputFolders, std::vector<QString>{q(m_folder)});
}

TEST_F(BatchRunTest, BatchStartedWhileLoadsAreQueuedRunsFirst)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i)
        paths.push_back(picture("q" + std::to_string(i) + ".jpg", 800, 600));
    for (const std::string& path : paths)
        m_collection->addPicture(q(path));
    ASSERT_TRUE(runBatch());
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
    ASSERT_TRUE(runBatch());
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
    // The JPEG reader takes the text for a JPEG that ends at once.
    EXPECT_EQ(m_window.failureReports[0].first[0].kind, FailureKind::Incomplete);
}

// An output folder that is gone by the time the run starts fails every picture; each row says
// so, the run goes to its end and one report lists them in list order.
TEST_F(BatchRunTest, OutputFolderThatVanishedFailsEveryPictureVisibly)
{
    const std::string out = freshFolder("out");
    for (const char* name : {"c.jpg", "a.png", "b.jpg"})
        m_collection->addPicture(q(picture(name)));
    ASSERT_TRUE(waitUntil([&] { return allLoaded(); }));
    fs::remove_all(out);
    ASSERT_TRUE(runBatch(q(out).chopped(1)));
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
    ASSERT_TRUE(runBatch(q(out).chopped(1)));
    EXPECT_EQ(m_window.failureReports.size(), 1u);
    EXPECT_EQ(m_window.rows[0][3], q(formatSize(fileSize(out + "c.jpg"))));
}

// After a stop, the pictures the run did not write are estimated again at the run's level, while
// the written ones keep showing what was written; none is left estimating.
TEST_F(BatchRunTest, AfterAStopEveryUnwrittenPictureIsEstimatedAgain)
{
    const int jobs = defaultJobs();
    const int count = jobs + 3;
    for (int i = 0; i < count; ++i)
        m_collection->addPicture(q(picture("u" + std::to_string(i) + ".jpg", 300 + i, 200)));
    ASSERT_TRUE(waitUntil([&] { return allLoaded() && allEstimated(); }));
    // A level no estimate has been made at yet, so most pictures still wait for theirs when the
    // run starts.
    m_collection->setLevel(61);
    QObject::connect(
        &m_collection->events(), &CollectionEvents::runProgress, &m_collection->events(),
        [this] { m_gate.pass(); }, Qt::DirectConnection);
    m_window.onProgress = [this](int done, int) {
        if (done == 1) {
            m_collection->stopRun();
            m_gate.open();
        }
    };
    std::vector<PictureId> waiting;
    QObject::connect(&m_collection->events(), &CollectionEvents::runStarted,
                     &m_collection->events(), [&] {
                         m_collection->store().readAll([&](const PictureRecord& record) {
                             if (record.sizeByLevel[61] == 0)
                                 waiting.push_back(record.id);
                         });
                     });
    ASSERT_TRUE(runBatch());
    const RunAccount account = m_window.accounts.at(0);
    ASSERT_GT(account.notStarted, 0);
    // Some of the pictures the run left alone had no estimate at the level when it started.
    const int unwrittenWaiting =
        static_cast<int>(std::count_if(waiting.begin(), waiting.end(), [&](PictureId id) {
            return m_collection->store().record(id)->run.state != RunOutcome::Written;
        }));
    ASSERT_GT(unwrittenWaiting, 0);

    ASSERT_TRUE(waitUntil([&] { return allEstimated(); }))
        << "still estimating: " << m_window.rows.back()[3].toStdString();
    int written = 0;
    for (int row = 0; row < count; ++row) {
        const PictureRecord record = recordAt(row);
        const std::string output = m_folder + "u" + std::to_string(row) + "_brvyasuo.jpg";
        if (record.run.state == RunOutcome::Written) {
            ++written;
            EXPECT_EQ(m_window.rows[row][3], q(formatSize(fileSize(output)))) << row;
            continue;
        }
        EXPECT_FALSE(fs::exists(output)) << row;
        ASSERT_NE(record.sizeByLevel[61], 0u) << row;
        EXPECT_NE(record.sizeByLevel[61], PictureRecord::failedEstimate) << row;
        EXPECT_EQ(m_window.rows[row][3], q(formatSize(record.sizeByLevel[61]))) << row;
    }
    EXPECT_EQ(written, account.written);
}

// Each run accounts for itself: when a second run at another level starts, no picture holds the
// first run's outcome, and its steps count up from zero to its own total.
TEST_F(BatchRunTest, SecondRunCountsFromZero)
{
    for (const char* name : {"r0.jpg", "r1.png", "r2.jpg"})
        m_collection->addPicture(q(picture(name)));
    ASSERT_TRUE(waitUntil([&] { return allLoaded(); }));
    ASSERT_TRUE(runBatch());
    m_collection->setLevel(40);
    const std::size_t statesBefore = m_window.loadingStates.size();
    ASSERT_TRUE(runBatch());

    EXPECT_EQ(m_window.outcomesAtRunStart, (std::vector<int>{0, 0}));
    const std::vector<std::pair<int, int>> steps(m_window.loadingStates.begin() +
                                                     static_cast<std::ptrdiff_t>(statesBefore),
                                                 m_window.loadingStates.end());
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
    ASSERT_EQ(m_window.accounts.size(), 2u);
    for (const RunAccount& account : m_window.accounts) {
        EXPECT_EQ(account.total, 3);
        EXPECT_EQ(account.written, 3);
        EXPECT_EQ(account.failed, 0);
        EXPECT_EQ(account.notStarted, 0);
        EXPECT_FALSE(account.stopped);
    }
    int writtenOutcomes = 0;
    m_collection->store().readAll([&](const PictureRecord& record) {
        writtenOutcomes += record.run.state == RunOutcome::Written ? 1 : 0;
    });
    EXPECT_EQ(writtenOutcomes, 3);
}

// Run, stop, run again: the second run makes only the pictures the first did not write, so no
// copy of a written output appears; pressing run once more finds everything done.
TEST_F(BatchRunTest, ARunAfterAStopGoesOnWithThePicturesNotWritten)
{
    const int count = defaultJobs() + 3;
    for (int i = 0; i < count; ++i)
        m_collection->addPicture(q(picture("g" + std::to_string(i) + ".jpg", 200 + i, 150)));
    ASSERT_TRUE(waitUntil([&] { return allLoaded(); }));
    QObject::connect(
        &m_collection->events(), &CollectionEvents::runProgress, &m_collection->events(),
        [this] { m_gate.pass(); }, Qt::DirectConnection);
    m_window.onProgress = [this](int done, int) {
        if (done == 1) {
            m_collection->stopRun();
            m_gate.open();
        }
    };
    ASSERT_TRUE(runBatch());
    const int firstWritten = m_window.accounts.at(0).written;
    ASSERT_LT(firstWritten, count);

    m_window.onProgress = {};
    ASSERT_TRUE(runBatch());
    ASSERT_EQ(m_window.accounts.size(), 2u);
    EXPECT_EQ(m_window.accounts[1].total, count - firstWritten);
    EXPECT_EQ(m_window.accounts[1].written, count - firstWritten);
    for (int i = 0; i < count; ++i) {
        const std::string stem = m_folder + "g" + std::to_string(i) + "_brvyasuo";
        EXPECT_TRUE(fs::exists(stem + ".jpg")) << i;
        EXPECT_FALSE(fs::exists(stem + "(0).jpg")) << i;
        // Every row shows what was written for it, by either run.
        EXPECT_EQ(m_window.rows[i][3], q(formatSize(fileSize(stem + ".jpg")))) << i;
    }
    const auto files = QDir(q(m_folder)).entryList(QDir::Files);
    EXPECT_EQ(m_collection->startBatch({}), BatchStart::AllDone);
    EXPECT_FALSE(m_collection->isRunning());
    EXPECT_EQ(QDir(q(m_folder)).entryList(QDir::Files), files);
}

// A written picture stays done until what its output is made with changes: then the next run
// makes it again, under a free name beside the first output.
TEST_F(BatchRunTest, AWrittenPictureIsMadeAgainOnceItsSettingsChange)
{
    struct Change
    {
        const char* what;
        std::function<QString(PictureCollection&, const std::string& firstOutput)> make;
        std::string secondOutput;
    };
    const std::string out = freshFolder("elsewhere");
    const std::vector<Change> changes = {
        {"level",
         [](PictureCollection& c, const std::string&) {
             c.setLevel(60);
             return QString();
         },
         m_folder + "h_brvyasuo(0).jpg"},
        {"format",
         [](PictureCollection& c, const std::string&) {
             OutputOptions options = c.outputOptions();
             options.format = OutputFormat::Webp;
             c.setOutputOptions(options);
             return QString();
         },
         m_folder + "h.webp"},
        {"size",
         [](PictureCollection& c, const std::string&) {
             OutputOptions options = c.outputOptions();
             options.resize = ResizeRule{ResizeMode::LongEdge, 100};
             c.setOutputOptions(options);
             return QString();
         },
         m_folder + "h_brvyasuo(0).jpg"},
        {"output place",
         [&out](PictureCollection&, const std::string&) { return q(out).chopped(1); },
         out + "h.jpg"},
        {"output deleted",
         [](PictureCollection&, const std::string& firstOutput) {
             fs::remove(firstOutput);
             return QString();
         },
         m_folder + "h_brvyasuo.jpg"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        fs::remove_all(out);
        fs::create_directories(out);
        for (const fs::directory_entry& entry : fs::directory_iterator(m_folder))
            if (entry.path().filename().string().find("_brvyasuo") != std::string::npos)
                fs::remove(entry.path());
        useJobs(defaultJobs());
        m_collection->addPicture(q(picture("h.jpg", 320, 240)));
        ASSERT_TRUE(waitUntil([&] { return allLoaded(); }));
        ASSERT_TRUE(runBatch());
        const std::string first = m_folder + "h_brvyasuo.jpg";
        ASSERT_TRUE(fs::exists(first));
        ASSERT_EQ(m_collection->startBatch({}), BatchStart::AllDone);

        const QString folder = change.make(*m_collection, first);
        ASSERT_TRUE(runBatch(folder));
        EXPECT_EQ(m_window.accounts.back().written, 1);
        EXPECT_TRUE(fs::exists(change.secondOutput));
    }
}

} // namespace
