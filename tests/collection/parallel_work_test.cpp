#include "collection_fixture.h"
#include "core/text_utils.h"

#include <fstream>
#include <initializer_list>
#include <utility>

namespace {

class ParallelWorkTest : public CollectionFixture
{
protected:
    /// Holds every estimation worker that reports a size until the test opens the gate.
    void holdEstimates()
    {
        QObject::connect(
            &m_collection->events(), &CollectionEvents::estimateReady, &m_collection->events(),
            [this] { m_gate.pass(); }, Qt::DirectConnection);
    }

    /// The pictures of these rows.
    std::vector<PictureId> idsAt(std::initializer_list<int> rows) const
    {
        std::vector<PictureId> ids;
        for (const int row : rows)
            ids.push_back(idAt(row));
        return ids;
    }

    /// Pictures of different widths, so a row filled from the wrong picture shows it.
    std::vector<std::string> addPictures(int count, int first = 0)
    {
        std::vector<std::string> paths;
        for (int i = first; i < first + count; ++i) {
            paths.push_back(picture("w" + std::to_string(i) + ".jpg", 300 + 10 * i, 200));
            m_collection->addPicture(q(paths.back()));
        }
        return paths;
    }

    QStringList sizeEventsSince(qsizetype start) const
    {
        return m_window.events.mid(start).filter(QStringLiteral("size "));
    }

    void expectRowsShowLevel(int level)
    {
        for (int i = 0; i < static_cast<int>(m_window.rows.size()); ++i) {
            const std::uint32_t size = recordAt(i).sizeByLevel[static_cast<std::size_t>(level)];
            ASSERT_NE(size, 0u) << i;
            EXPECT_EQ(m_window.rows[i][3], q(formatSize(size))) << i;
        }
    }
};

// One worker makes the order visible: the selected picture, the rows on show, then the rest in
// list order; a new selection re-orders what has not started.
TEST_F(ParallelWorkTest, EstimatesTheSelectedThenTheVisibleRowsThenTheRest)
{
    useJobs(1);
    addPictures(8);
    ASSERT_TRUE(waitUntil([&] { return allLoaded() && allEstimated(); }));

    m_collection->setWantedPictures(idsAt({6, 3, 4}));
    holdEstimates();
    bool reordered = false;
    m_window.onEstimate = [&](int) {
        if (!std::exchange(reordered, true))
            m_collection->setWantedPictures(idsAt({1, 7}));
        m_gate.open();
    };
    const qsizetype start = m_window.events.size();
    m_collection->setLevel(40);
    ASSERT_TRUE(waitUntil([&] { return allEstimated(); }));
    EXPECT_EQ(sizeEventsSince(start), (QStringList{"size 6", "size 1", "size 7", "size 0", "size 2",
                                                   "size 3", "size 4", "size 5"}));
    expectRowsShowLevel(40);
}

// With several workers the first results are the wanted rows', and every row ends with its own
// size.
TEST_F(ParallelWorkTest, SeveralWorkersStartWithTheWantedRows)
{
    useJobs(2);
    addPictures(8);
    ASSERT_TRUE(waitUntil([&] { return allLoaded() && allEstimated(); }));
    m_collection->setWantedPictures(idsAt({7, 2}));
    const qsizetype start = m_window.events.size();
    m_collection->setLevel(30);
    ASSERT_TRUE(waitUntil([&] { return allEstimated(); }));
    const QStringList sizes = sizeEventsSince(start);
    ASSERT_EQ(sizes.size(), 8);
    EXPECT_TRUE(sizes[0] == "size 7" || sizes[0] == "size 2") << sizes.join(", ").toStdString();
    expectRowsShowLevel(30);
}

// A level change drops the old level's pictures that have not started; the ones running finish
// into their level's cache without reaching the rows, and the new level fills every row.
TEST_F(ParallelWorkTest, LevelChangeGivesUpWhatTheOldLevelHadNotStarted)
{
    useJobs(2);
    addPictures(8);
    ASSERT_TRUE(waitUntil([&] { return allLoaded() && allEstimated(); }));

    holdEstimates();
    bool changed = false;
    m_window.onEstimate = [&](int) {
        // The worker that sent this waits; the other is still on its first picture or waits too.
        if (!std::exchange(changed, true))
            m_collection->setLevel(60);
        m_gate.open();
    };
    const qsizetype start = m_window.events.size();
    m_collection->setLevel(40);
    ASSERT_TRUE(waitUntil([&] { return changed && allEstimated(); }));

    int cachedAt40 = 0;
    for (int i = 0; i < 8; ++i) {
        if (recordAt(i).sizeByLevel[40] != 0)
            ++cachedAt40;
    }
    EXPECT_EQ(cachedAt40, 2);
    // One level-40 size was shown, then the eight of level 60.
    EXPECT_EQ(sizeEventsSince(start).size(), 9);
    expectRowsShowLevel(60);
}

// Any number of workers shows what one worker shows, for every kind of picture and a broken one.
TEST_F(ParallelWorkTest, SeveralWorkersShowWhatOneWorkerShows)
{
    std::vector<std::string> paths;
    for (const char* name : {"a.jpg", "b.png", "c.bmp", "d.gif", "e.tiff", "f.webp", "g.jpg"})
        paths.push_back(picture(name, 420, 310));
    paths.push_back(m_folder + "broken.jpg");
    std::ofstream(paths.back()) << "not a picture";

    auto estimateAll = [&](int jobs) {
        useJobs(jobs);
        for (const std::string& path : paths)
            m_collection->addPicture(q(path));
        EXPECT_TRUE(waitUntil([&] { return allLoaded() && allEstimated(); }));
        m_collection->setLevel(50);
        EXPECT_TRUE(waitUntil([&] { return allEstimated(); }));
        std::vector<QString> shown;
        for (const TestWindow::Row& row : m_window.rows)
            shown.push_back(row[3]);
        return shown;
    };
    const std::vector<QString> one = estimateAll(1);
    const std::vector<QString> four = estimateAll(4);
    EXPECT_EQ(four, one);
    EXPECT_EQ(one.back(), "no estimate");
}

// Removing while pictures load in parallel: every row keeps its own picture's details and size,
// also for pictures added after the removal.
TEST_F(ParallelWorkTest, RemovingDuringParallelLoadsKeepsRowsAndPicturesInStep)
{
    useJobs(3);
    std::vector<std::string> paths = addPictures(4);
    m_collection->requestRemove(idAt(1));
    const std::vector<std::string> later = addPictures(4, 4);
    m_collection->setWantedPictures(idsAt({5, 6}));
    m_collection->requestRemove(idAt(0));
    ASSERT_TRUE(waitUntil([&] { return idle() && allLoaded() && allEstimated(); }));

    paths.insert(paths.end(), later.begin(), later.end());
    paths.erase(paths.begin() + 1);
    paths.erase(paths.begin());
    ASSERT_EQ(m_window.rows.size(), paths.size());
    ASSERT_EQ(m_collection->store().count(), static_cast<int>(paths.size()));
    for (int i = 0; i < static_cast<int>(paths.size()); ++i) {
        const PictureItem item = recordAt(i).item;
        EXPECT_EQ(item.sourcePath, paths[i]) << i;
        EXPECT_TRUE(item.isLoaded) << i;
        EXPECT_EQ(m_window.rows[i][0], q(item.fileName)) << i;
        EXPECT_EQ(m_window.rows[i][1], QStringLiteral("%1*200").arg(item.width)) << i;
        EXPECT_EQ(300 + 10 * std::stoi(item.fileName.substr(1)), static_cast<int>(item.width)) << i;
    }
    expectRowsShowLevel(5);
}

} // namespace
