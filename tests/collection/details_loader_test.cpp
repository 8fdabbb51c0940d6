#include "collection/collection_events.h"
#include "collection/details_loader.h"
#include "collection/picture_store.h"
#include "collection/worker_threads.h"
#include "test_support.h"

#include <QObject>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

class DetailsLoaderTest : public testing::Test
{
protected:
    void SetUp() override { m_folder = freshFolder("loader"); }

    void TearDown() override
    {
        // A worker held at the gate must be let go before the workers are waited for.
        m_gate.open();
        if (m_loader)
            m_loader->shutdown();
        m_workers.joinAll();
    }

    void useLoads(int maxLoads)
    {
        m_loader = std::make_unique<DetailsLoader>(m_store, m_events, m_workers, maxLoads);
        QObject::connect(&m_events, &CollectionEvents::detailsRead, &m_receiver,
                         [this](PictureId id) { m_read.push_back(id); });
    }

    /// Adds pictures of different widths to the store and to the loader.
    std::vector<PictureId> addPictures(int count, int height = 40)
    {
        std::vector<PictureId> ids;
        for (int i = 0; i < count; ++i) {
            const std::string path = m_folder + "p" + std::to_string(m_added++) + ".png";
            makePicture(path, widthOf(static_cast<int>(m_added) - 1), height);
            ids.push_back(m_store.add(buildPictureItem(path)));
            m_loader->add(ids.back());
        }
        return ids;
    }

    static int widthOf(int picture) { return 30 + picture; }

    int loadedCount() const
    {
        int loaded = 0;
        m_store.readAll(
            [&loaded](const PictureRecord& record) { loaded += record.item.isLoaded ? 1 : 0; });
        return loaded;
    }

    /// Every picture's details are its own.
    void expectOwnDetails(const std::vector<PictureId>& ids)
    {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const std::optional<PictureRecord> record = m_store.record(ids[i]);
            ASSERT_TRUE(record) << i;
            EXPECT_TRUE(record->item.isLoaded) << i;
            EXPECT_EQ(record->item.width, static_cast<std::uint32_t>(widthOf(static_cast<int>(i))))
                << i;
            EXPECT_FALSE(record->thumbnail.isNull()) << i;
        }
    }

    std::string m_folder;
    PictureStore m_store;
    CollectionEvents m_events;
    QObject m_receiver;
    WorkerGate m_gate;
    WorkerThreads m_workers;
    std::unique_ptr<DetailsLoader> m_loader;
    std::vector<PictureId> m_read;
    std::size_t m_added = 0;
};

// One worker makes the order visible: the wanted pictures in the order asked, then the rest in
// the order they were added.
TEST_F(DetailsLoaderTest, LoadsTheWantedPicturesFirst)
{
    useLoads(1);
    m_loader->setPaused(true);
    const std::vector<PictureId> ids = addPictures(6);
    EXPECT_TRUE(m_loader->isBusy());
    m_loader->setPriority({ids[4], ids[2]});
    m_loader->setPaused(false);
    ASSERT_TRUE(waitUntil([&] { return m_read.size() == 6 && !m_loader->isBusy(); }));
    EXPECT_EQ(m_read, (std::vector<PictureId>{ids[4], ids[2], ids[0], ids[1], ids[3], ids[5]}));
    expectOwnDetails(ids);
}

class ParallelLoads : public DetailsLoaderTest, public testing::WithParamInterface<int>
{
};

// While every worker is held after its picture, exactly the allowed number of pictures has been
// read; let go, they read the rest.
TEST_P(ParallelLoads, LoadAsManyPicturesAtOnceAsAllowed)
{
    const int maxLoads = GetParam();
    useLoads(maxLoads);
    QObject::connect(
        &m_events, &CollectionEvents::detailsRead, &m_events, [this] { m_gate.pass(); },
        Qt::DirectConnection);
    const std::vector<PictureId> ids = addPictures(5);
    ASSERT_TRUE(waitUntil([&] { return m_gate.arrivals() == maxLoads; }));
    EXPECT_EQ(loadedCount(), maxLoads);
    EXPECT_TRUE(m_loader->isBusy());
    m_gate.open();
    ASSERT_TRUE(waitUntil([&] { return m_read.size() == 5 && !m_loader->isBusy(); }));
    EXPECT_EQ(m_gate.arrivals(), 5);
    expectOwnDetails(ids);
}

INSTANTIATE_TEST_SUITE_P(Workers, ParallelLoads, testing::Values(1, 2, 3));

// A picture removed while its details are being read: the load ends, stores nothing, leaves no
// preview file behind and is still told, so the window learns that loading has ended.
TEST_F(DetailsLoaderTest, PictureRemovedMidLoadKeepsNothing)
{
    useLoads(2);
    const std::string path = m_folder + "big.png";
    makePicture(path, 3000, 2000);
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, path.c_str(), IN_CLOSE_NOWRITE), 0);

    const PictureId id = m_store.add(buildPictureItem(path));
    const std::string preview = m_store.record(id)->item.previewPath;
    m_loader->add(id);
    // The file has been read: the worker is decoding it now.
    pollfd readable{watch, POLLIN, 0};
    ASSERT_EQ(poll(&readable, 1, 60000), 1);
    close(watch);
    EXPECT_TRUE(m_store.remove(id));
    const std::vector<PictureId> others = addPictures(2);

    ASSERT_TRUE(waitUntil([&] { return m_read.size() == 3 && !m_loader->isBusy(); }));
    EXPECT_FALSE(m_store.record(id).has_value());
    EXPECT_EQ(m_store.count(), 2);
    EXPECT_FALSE(fs::exists(preview)) << preview;
    EXPECT_EQ(std::count(m_read.begin(), m_read.end(), id), 1);
    for (const PictureId other : others)
        EXPECT_TRUE(m_store.record(other)->item.isLoaded) << other;
}

// Paused, no load starts and the queued pictures wait; the loads already under way finish.
TEST_F(DetailsLoaderTest, PauseHoldsTheQueueUntilResumed)
{
    useLoads(2);
    QObject::connect(
        &m_events, &CollectionEvents::detailsRead, &m_events, [this] { m_gate.pass(); },
        Qt::DirectConnection);
    const std::vector<PictureId> ids = addPictures(6);
    ASSERT_TRUE(waitUntil([&] { return m_gate.arrivals() == 2; }));
    m_loader->setPaused(true);
    m_gate.open();
    ASSERT_TRUE(waitUntil([&] { return m_read.size() == 2; }));
    EXPECT_EQ(loadedCount(), 2);
    EXPECT_TRUE(m_loader->isBusy());
    // Pictures added while paused wait as well.
    addPictures(1);
    EXPECT_EQ(loadedCount(), 2);

    m_loader->setPaused(false);
    ASSERT_TRUE(waitUntil([&] { return m_read.size() == 7 && !m_loader->isBusy(); }));
    EXPECT_EQ(loadedCount(), 7);
    expectOwnDetails(ids);
}

// Clearing forgets the queue: only the loads under way finish, and they find their pictures gone.
TEST_F(DetailsLoaderTest, ClearForgetsTheQueuedPictures)
{
    useLoads(1);
    QObject::connect(
        &m_events, &CollectionEvents::detailsRead, &m_events, [this] { m_gate.pass(); },
        Qt::DirectConnection);
    addPictures(4);
    ASSERT_TRUE(waitUntil([&] { return m_gate.arrivals() == 1; }));
    m_loader->clear();
    m_store.clear();
    m_gate.open();
    ASSERT_TRUE(waitUntil([&] { return !m_loader->isBusy(); }));
    ASSERT_TRUE(waitUntil([&] { return m_read.size() == 1; }));
    EXPECT_EQ(m_gate.arrivals(), 1);
}

// A picture loaded already, as a run does for the pictures it reaches first, is not read again.
TEST_F(DetailsLoaderTest, PictureLoadedAlreadyIsNotReadAgain)
{
    useLoads(2);
    const std::string path = m_folder + "done.png";
    makePicture(path, 50, 40);
    PictureItem item = buildPictureItem(path);
    item.isLoaded = true;
    item.width = 7;
    const PictureId id = m_store.add(std::move(item));
    m_loader->add(id);
    ASSERT_TRUE(waitUntil([&] { return m_read.size() == 1 && !m_loader->isBusy(); }));
    EXPECT_EQ(m_store.record(id)->item.width, 7u);
    EXPECT_FALSE(fs::exists(m_store.record(id)->item.previewPath));
}

} // namespace
