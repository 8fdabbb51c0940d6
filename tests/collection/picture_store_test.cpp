/*
 * Exercises the picture store, which hands out an id for each added picture and finds records by
 * that id however the list order changes. The fixture adds three pictures with preview files on
 * disk and keeps their ids in order of adding; the tests then remove, clear, sort and update, and
 * check ids, source lookup and files. Records are read as copies, while changes go through a
 * callback that reports whether the picture was still listed. The thread tests let workers update
 * during removals, and draw temporary names while pictures are added.
 */
#include "collection/picture_store.h"
#include "core/temp_names.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class PictureStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = freshFolder("store");
        for (const char* name : {"a.jpg", "b.png", "c.bmp"})
            m_ids.push_back(addWithPreview(name));
    }

    // The preview is written before the item is moved into the store, since the path can't be
    // relied on after the move. Removing or clearing then has a real file to delete.
    PictureId addWithPreview(const std::string& name)
    {
        PictureItem item = buildPictureItem(m_folder + name);
        std::ofstream(item.previewPath) << "preview";
        return m_store.add(std::move(item));
    }

    std::string m_folder;
    PictureStore m_store;
    std::vector<PictureId> m_ids;
};

TEST_F(PictureStoreTest, IdsAreNeverReusedAfterRemovalsAndClearing)
{
    std::set<PictureId> seen(m_ids.begin(), m_ids.end());
    EXPECT_EQ(seen.size(), 3u);
    // Zero is kept free because idOfSource returns it for a path that isn't listed.
    EXPECT_EQ(seen.count(0), 0u);
    m_store.remove(m_ids[2]);
    const PictureId afterRemoval = addWithPreview("c.bmp");
    EXPECT_TRUE(seen.insert(afterRemoval).second);
    m_store.clear();
    const PictureId afterClear = addWithPreview("a.jpg");
    EXPECT_TRUE(seen.insert(afterClear).second);
    // Clearing doesn't restart the numbering. An id held from before, such as by a worker still
    // busy, therefore can't come to mean a picture added later, even one with the same path.
    EXPECT_GT(afterClear, afterRemoval);
    EXPECT_FALSE(m_store.record(m_ids[0]).has_value());
}

TEST_F(PictureStoreTest, RemovalLeavesTheOthersFoundByTheirIdsInListOrder)
{
    // The path is taken first, because the record can't be read once the picture is removed.
    const std::string removedPreview = m_store.record(m_ids[1])->item.previewPath;
    EXPECT_TRUE(m_store.remove(m_ids[1]));
    EXPECT_FALSE(fs::exists(removedPreview));
    EXPECT_FALSE(m_store.remove(m_ids[1]));
    EXPECT_EQ(m_store.count(), 2);
    EXPECT_EQ(m_store.ids(), (std::vector<PictureId>{m_ids[0], m_ids[2]}));
    EXPECT_EQ(m_store.record(m_ids[2])->item.fileName, "c.bmp");
    EXPECT_EQ(m_store.record(m_ids[0])->item.fileName, "a.jpg");
    EXPECT_FALSE(m_store.record(m_ids[1]).has_value());
    EXPECT_FALSE(m_store.record(m_ids[1]).has_value());
    // The callback must not run for a missing picture; if it did, FAIL would report it.
    EXPECT_FALSE(m_store.read(m_ids[1], [](const PictureRecord&) { FAIL(); }));
    // A change for a picture that is gone changes nothing.
    EXPECT_FALSE(m_store.update(m_ids[1], [](PictureRecord& record) { record.item.width = 9; }));
    EXPECT_TRUE(m_store.update(m_ids[2], [](PictureRecord& record) { record.item.width = 7; }));
    EXPECT_EQ(m_store.record(m_ids[2])->item.width, 7u);
    // Neither zero nor the number after the newest id belongs to a picture.
    for (const PictureId unknown : {PictureId{0}, m_ids[2] + 1})
        EXPECT_FALSE(m_store.record(unknown).has_value()) << unknown;
}

TEST_F(PictureStoreTest, SourceIndexFollowsAddsRemovalsAndClearing)
{
    EXPECT_EQ(m_store.idOfSource(m_folder + "b.png"), m_ids[1]);
    // The lookup is exact about letter case, so "B.png" doesn't find "b.png".
    EXPECT_EQ(m_store.idOfSource(m_folder + "B.png"), 0u);
    m_store.remove(m_ids[1]);
    EXPECT_EQ(m_store.idOfSource(m_folder + "b.png"), 0u);
    EXPECT_EQ(m_store.idOfSource(m_folder + "c.bmp"), m_ids[2]);
    // Adding the same path again gives a new id, and the index has to point to that one, not to
    // the removed picture's.
    const PictureId again = addWithPreview("b.png");
    EXPECT_EQ(m_store.idOfSource(m_folder + "b.png"), again);

    std::vector<std::string> previews;
    for (const PictureId id : m_store.ids())
        previews.push_back(m_store.record(id)->item.previewPath);
    m_store.clear();
    EXPECT_EQ(m_store.count(), 0);
    EXPECT_EQ(m_store.idOfSource(m_folder + "a.jpg"), 0u);
    for (const std::string& preview : previews)
        EXPECT_FALSE(fs::exists(preview)) << preview;
}

// The two resets are independent: forgetting estimates clears size and similarity but keeps the
// run outcome, and forgetting outcomes clears state and written bytes. The width, a detail of the
// picture itself, survives both.
TEST_F(PictureStoreTest, ForgettingEstimatesAndOutcomesKeepsTheDetails)
{
    m_store.update(m_ids[0], [](PictureRecord& record) {
        record.item.width = 12;
        record.sizeByLevel[40] = 1000;
        record.similarityByLevel[40] = 0.9F;
        record.run.state = RunOutcome::Written;
        record.run.writtenBytes = 900;
    });
    m_store.forgetEstimates();
    PictureRecord record = *m_store.record(m_ids[0]);
    EXPECT_EQ(record.sizeByLevel[40], 0u);
    EXPECT_EQ(record.similarityByLevel[40], 0.0F);
    EXPECT_EQ(record.run.state, RunOutcome::Written);
    EXPECT_EQ(record.item.width, 12u);
    m_store.forgetRunOutcomes();
    // The earlier copy doesn't follow the store, so it has to be read again after the second
    // reset.
    record = *m_store.record(m_ids[0]);
    EXPECT_EQ(record.run.state, RunOutcome::None);
    EXPECT_EQ(record.run.writtenBytes, 0u);
    EXPECT_EQ(record.item.width, 12u);
}

// Workers store results while the window thread removes and adds pictures: a result for a
// picture still listed lands on that picture, one for a removed picture lands nowhere.
TEST(PictureStoreThreads, UpdatesFromWorkersMeetRemovalsAndAdds)
{
    const std::string folder = freshFolder("threads");
    PictureStore store;
    std::vector<PictureId> ids;
    for (int i = 0; i < 200; ++i)
        ids.push_back(store.add(buildPictureItem(folder + "p" + std::to_string(i) + ".jpg")));

    std::atomic<bool> stop = false;
    std::atomic<int> missed = 0;
    std::atomic<int> rounds = 0;
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w) {
        workers.emplace_back([&, w] {
            while (!stop) {
                ++rounds;
                // Worker w takes every third id from its own start, so 0 visits 0, 3, 6 and 1
                // visits 1, 4, 7. Each id has one writer, and ids itself is no longer changed, so
                // it needs no lock.
                for (std::size_t i = static_cast<std::size_t>(w); i < ids.size(); i += 3) {
                    const PictureId id = ids[i];
                    const bool listed = store.update(id, [id](PictureRecord& record) {
                        // Each result carries its picture, so one landing elsewhere shows.
                        record.item.width = static_cast<std::uint32_t>(id);
                        ++record.sizeByLevel[5];
                    });
                    if (!listed)
                        ++missed;
                    store.read(id, [id](const PictureRecord& record) { EXPECT_EQ(record.id, id); });
                }
            }
        });
    }
    // Every worker is under way before the removals and goes round again after them.
    const auto waitForRounds = [&rounds](int wanted) {
        while (rounds < wanted)
            std::this_thread::yield();
    };
    waitForRounds(6);
    std::vector<PictureId> added;
    // Removes the 100 pictures at even positions and adds one for each, so the count ends at 200
    // again. The new ids go into a separate vector because the workers are reading ids.
    for (std::size_t i = 0; i < ids.size(); i += 2) {
        EXPECT_TRUE(store.remove(ids[i]));
        added.push_back(store.add(buildPictureItem(folder + "n" + std::to_string(i) + ".jpg")));
    }
    // Rounds are counted as they begin. Six more among three workers means at least one begins
    // two, and so finishes a whole pass after the removals. Steps of three alternate between even
    // and odd positions, so that pass meets removed pictures and missed rises above zero.
    waitForRounds(rounds + 6);
    stop = true;
    for (std::thread& worker : workers)
        worker.join();

    EXPECT_GT(missed, 0);
    EXPECT_EQ(store.count(), static_cast<int>(ids.size()));
    // The survivors at odd positions keep their order and the added pictures follow in order of
    // adding.
    std::vector<PictureId> expected;
    for (std::size_t i = 1; i < ids.size(); i += 2)
        expected.push_back(ids[i]);
    expected.insert(expected.end(), added.begin(), added.end());
    EXPECT_EQ(store.ids(), expected);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::optional<PictureRecord> record = store.record(ids[i]);
        ASSERT_EQ(record.has_value(), i % 2 == 1) << i;
        if (record) {
            EXPECT_EQ(record->item.width, static_cast<std::uint32_t>(ids[i])) << i;
            EXPECT_GT(record->sizeByLevel[5], 0u) << i;
        }
    }
    // No worker ever had these ids, so a count here would mean a removed picture's result had
    // landed on its replacement.
    for (const PictureId id : added)
        EXPECT_EQ(store.record(id)->sizeByLevel[5], 0u) << id;
}

TEST(PictureStoreNames, PreviewNamesStayDistinctWhileOtherThreadsDrawNames)
{
    const std::string folder = freshFolder("names");
    PictureStore store;
    std::atomic<bool> stop = false;
    // Each thread fills its own set, and the sets are read only after both have been joined.
    std::set<std::string> drawnElsewhere[2];
    std::vector<std::thread> drawers;
    for (auto& names : drawnElsewhere) {
        drawers.emplace_back([&stop, &names] {
            while (!stop)
                names.insert(nextTempName());
        });
    }
    for (int i = 0; i < 2000; ++i)
        store.add(buildPictureItem(folder + "p" + std::to_string(i) + ".jpg"));
    stop = true;
    for (std::thread& drawer : drawers)
        drawer.join();

    std::set<std::string> previews;
    for (const PictureId id : store.ids()) {
        // Folder and extension are stripped so that the preview's name can be compared with the
        // bare drawn names.
        const std::string name = fs::path(store.record(id)->item.previewPath).stem().string();
        EXPECT_TRUE(previews.insert(name).second) << name;
        for (const auto& names : drawnElsewhere)
            EXPECT_EQ(names.count(name), 0u) << name;
    }
    EXPECT_EQ(previews.size(), 2000u);
}

} // namespace

TEST_F(PictureStoreTest, SortingMovesTheListOrderAndEveryPictureIsStillFoundByItsId)
{
    // Reverse name order: c, b, a.
    m_store.sortBy([](const PictureRecord& a, const PictureRecord& b) {
        return a.item.fileName > b.item.fileName;
    });
    EXPECT_EQ(m_store.ids(), (std::vector<PictureId>{m_ids[2], m_ids[1], m_ids[0]}));
    std::vector<std::string> names;
    // Visits the records in the sorted order, the same as ids gives.
    m_store.readAll(
        [&names](const PictureRecord& record) { names.push_back(record.item.fileName); });
    EXPECT_EQ(names, (std::vector<std::string>{"c.bmp", "b.png", "a.jpg"}));
    for (const PictureId id : m_ids)
        EXPECT_EQ(m_store.record(id)->id, id);

    // Removing and adding after a sort: the others keep their places, the new one goes last.
    EXPECT_TRUE(m_store.remove(m_ids[1]));
    // In reverse name order d.gif would come first, so its place at the end shows that adding
    // doesn't apply the earlier sort again.
    const PictureId added = addWithPreview("d.gif");
    EXPECT_EQ(m_store.ids(), (std::vector<PictureId>{m_ids[2], m_ids[0], added}));
    EXPECT_EQ(m_store.record(added)->item.fileName, "d.gif");
    EXPECT_FALSE(m_store.record(m_ids[1]).has_value());

    // Pictures found equal keep their order.
    m_store.sortBy([](const PictureRecord&, const PictureRecord&) { return false; });
    EXPECT_EQ(m_store.ids(), (std::vector<PictureId>{m_ids[2], m_ids[0], added}));
}
