#include "collection/img_evt_manager.h"
#include "collection/window_messages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Records what the sequencer asks for; workers "end" when the test says so.
class RecordingHost : public SequencerHost
{
public:
    bool isPictureLoaded(int index) override { return loaded.count(index) > 0; }
    void startLoadWorker(int index) override { log.push_back("load " + std::to_string(index)); }
    void startBatchWorker() override { log.push_back("batch"); }
    bool removePictureAt(int index) override
    {
        log.push_back("remove " + std::to_string(index));
        return true;
    }
    void clearAllPictures() override { log.push_back("clear"); }
    void hideLoading() override { ++hides; }
    void requestClose() override { log.push_back("close"); }

    std::set<int> loaded;
    std::vector<std::string> log;
    int hides = 0;
};

using Log = std::vector<std::string>;

class SequencerTest : public testing::Test
{
protected:
    RecordingHost m_host;
    CImgEvtManager m_sequencer{m_host};
};

TEST_F(SequencerTest, LoadsRunOneAfterAnother)
{
    for (int i = 0; i < 3; ++i) {
        m_sequencer.pushBack(TaskKind::LoadPicture, i);
        m_sequencer.startIfIdle();
    }
    EXPECT_EQ(m_host.log, Log{"load 0"});
    EXPECT_TRUE(m_sequencer.isBusy());
    m_sequencer.onTaskDone(TaskEndOrdinary);
    EXPECT_EQ(m_host.log, (Log{"load 0", "load 1"}));
    m_sequencer.onTaskDone(TaskEndOrdinary, 1);
    m_sequencer.onTaskDone(TaskEndOrdinary, 2);
    EXPECT_EQ(m_host.log, (Log{"load 0", "load 1", "load 2"}));
    EXPECT_FALSE(m_sequencer.isBusy());
    EXPECT_TRUE(m_sequencer.isEmpty());
}

TEST_F(SequencerTest, BatchStartedDuringALoadRunsBeforeTheQueuedLoads)
{
    for (int i = 0; i < 3; ++i)
        m_sequencer.pushBack(TaskKind::LoadPicture, i);
    m_sequencer.startIfIdle();
    m_sequencer.pushFront(TaskKind::RunBatch, -1);
    m_sequencer.startIfIdle();
    EXPECT_TRUE(m_sequencer.frontInserted());
    m_sequencer.onTaskDone(TaskEndOrdinary);
    EXPECT_EQ(m_host.log, (Log{"load 0", "batch"}));
    m_host.loaded = {1}; // the run loaded picture 1 itself
    m_sequencer.onTaskDone(TaskEndBatch);
    EXPECT_EQ(m_host.hides, 1);
    EXPECT_EQ(m_host.log, (Log{"load 0", "batch", "load 2"}));
    m_sequencer.onTaskDone(TaskEndOrdinary, 2);
    EXPECT_TRUE(m_sequencer.isEmpty());
}

TEST_F(SequencerTest, ClearDuringALoadDropsTheRemainingLoads)
{
    for (int i = 0; i < 5; ++i)
        m_sequencer.pushBack(TaskKind::LoadPicture, i);
    m_sequencer.startIfIdle();
    m_sequencer.onTaskDone(TaskEndOrdinary);
    m_sequencer.pushFront(TaskKind::ClearPictures, -1);
    m_sequencer.startIfIdle();
    EXPECT_EQ(m_host.log, (Log{"load 0", "load 1"}));
    m_sequencer.onTaskDone(TaskEndOrdinary, 1);
    EXPECT_EQ(m_host.log, (Log{"load 0", "load 1", "clear"}));
    EXPECT_TRUE(m_sequencer.isEmpty());
    EXPECT_FALSE(m_sequencer.isBusy());
    EXPECT_GE(m_host.hides, 1);
}

TEST_F(SequencerTest, LoadedPicturesCompleteAtOnceWithoutAWorker)
{
    for (int i = 0; i < 20000; ++i)
        m_host.loaded.insert(i);
    for (int i = 0; i < 20000; ++i)
        m_sequencer.pushBack(TaskKind::LoadPicture, i);
    m_sequencer.pushBack(TaskKind::LoadPicture, 20000);
    m_sequencer.startIfIdle();
    EXPECT_EQ(m_host.log, Log{"load 20000"});
    ASSERT_EQ(m_sequencer.queue().size(), 1u);
}

TEST_F(SequencerTest, TaskDoneOnAnEmptyQueueOnlyClearsTheFlags)
{
    m_sequencer.onTaskDone(TaskEndOrdinary);
    EXPECT_FALSE(m_sequencer.isBusy());
    EXPECT_FALSE(m_sequencer.frontInserted());
    EXPECT_TRUE(m_host.log.empty());
}

TEST_F(SequencerTest, RemovalRunsOnTheCallersThread)
{
    m_sequencer.pushBack(TaskKind::RemovePicture, 2);
    m_sequencer.pushBack(TaskKind::RemovePicture, 0);
    m_sequencer.startIfIdle();
    EXPECT_EQ(m_host.log, (Log{"remove 2", "remove 0"}));
    EXPECT_FALSE(m_sequencer.isBusy());
}

TEST_F(SequencerTest, CloseProgramRunsAfterTheRunningTaskAndStopsTheQueue)
{
    m_sequencer.pushBack(TaskKind::LoadPicture, 0);
    m_sequencer.pushBack(TaskKind::LoadPicture, 1);
    m_sequencer.startIfIdle();
    m_sequencer.pushFront(TaskKind::CloseProgram, -1);
    m_sequencer.startIfIdle();
    m_sequencer.onTaskDone(TaskEndOrdinary);
    EXPECT_EQ(m_host.log, (Log{"load 0", "clear", "close"}));
    EXPECT_TRUE(m_sequencer.isEmpty());
    EXPECT_TRUE(m_sequencer.isBusy());
    m_sequencer.pushBack(TaskKind::LoadPicture, 3);
    m_sequencer.startIfIdle();
    EXPECT_EQ(m_host.log.size(), 3u);
}

// A task put at the front of an idle queue is itself the one that runs; appending behind it must
// not make its end remove the appended task instead.
TEST_F(SequencerTest, FrontTaskStartedWhileIdleIsTheOneRemovedAtItsEnd)
{
    m_sequencer.pushFront(TaskKind::RunBatch, -1);
    m_sequencer.startIfIdle();
    m_sequencer.pushBack(TaskKind::LoadPicture, 0);
    m_sequencer.startIfIdle();
    m_sequencer.onTaskDone(TaskEndBatch);
    EXPECT_EQ(m_host.log, (Log{"batch", "load 0"}));
}

// Two tasks put at the front while one runs: the running one is third, and it is the one removed.
TEST_F(SequencerTest, TwoFrontTasksDuringARunKeepTheirOrder)
{
    m_sequencer.pushBack(TaskKind::LoadPicture, 0);
    m_sequencer.pushBack(TaskKind::LoadPicture, 1);
    m_sequencer.startIfIdle();
    m_sequencer.pushFront(TaskKind::RunBatch, -1);
    m_sequencer.pushFront(TaskKind::RemovePicture, 1);
    m_sequencer.onTaskDone(TaskEndOrdinary);
    EXPECT_EQ(m_host.log, (Log{"load 0", "remove 1", "batch"}));
    // Picture 1 went before its load could start, and its load with it.
    m_sequencer.onTaskDone(TaskEndBatch);
    EXPECT_EQ(m_host.log, (Log{"load 0", "remove 1", "batch"}));
    EXPECT_TRUE(m_sequencer.isEmpty());
}

// Several loads at once, the wanted pictures first; every other task waits until the loads in
// flight have ended and holds back the loads queued behind it.
TEST(ParallelSequencerTest, LoadsTheWantedPicturesFirstAndOtherTasksWaitForTheLoadsInFlight)
{
    RecordingHost host;
    CImgEvtManager sequencer(host, 2);
    for (int i = 0; i < 6; ++i)
        sequencer.pushBack(TaskKind::LoadPicture, i);
    sequencer.setLoadPriority({4, 2});
    sequencer.startIfIdle();
    EXPECT_EQ(host.log, (Log{"load 4", "load 2"}));
    EXPECT_EQ(sequencer.loading(), (std::vector<int>{4, 2}));

    sequencer.pushFront(TaskKind::RunBatch, -1);
    sequencer.startIfIdle();
    sequencer.onTaskDone(TaskEndOrdinary, 4);
    EXPECT_EQ(host.log, (Log{"load 4", "load 2"}));
    sequencer.onTaskDone(TaskEndOrdinary, 2);
    EXPECT_EQ(host.log, (Log{"load 4", "load 2", "batch"}));
    host.loaded = {0}; // the run loaded picture 0 itself
    sequencer.onTaskDone(TaskEndBatch);
    EXPECT_EQ(host.log, (Log{"load 4", "load 2", "batch", "load 1", "load 3"}));
    sequencer.setLoadPriority({5});
    sequencer.onTaskDone(TaskEndOrdinary, 3);
    EXPECT_EQ(host.log.back(), "load 5");
    sequencer.onTaskDone(TaskEndOrdinary, 1);
    sequencer.onTaskDone(TaskEndOrdinary, 5);
    EXPECT_TRUE(sequencer.isEmpty());
    EXPECT_FALSE(sequencer.isBusy());
}

// Queued loads name their pictures by index: a removal before them moves them along with their
// pictures, and a removed picture's own load is dropped.
TEST(ParallelSequencerTest, RemovalMovesTheQueuedLoadsWithTheirPictures)
{
    RecordingHost host;
    CImgEvtManager sequencer(host, 2);
    for (int i = 0; i < 5; ++i)
        sequencer.pushBack(TaskKind::LoadPicture, i);
    sequencer.startIfIdle();
    sequencer.pushFront(TaskKind::RemovePicture, 3);
    sequencer.pushFront(TaskKind::RemovePicture, 0);
    sequencer.startIfIdle();
    sequencer.onTaskDone(TaskEndOrdinary, 1);
    sequencer.onTaskDone(TaskEndOrdinary, 0);
    // The first removal moves pictures 2, 3 and 4 to 1, 2 and 3; the second removes the last of
    // them, whose load goes with it.
    EXPECT_EQ(host.log, (Log{"load 0", "load 1", "remove 0", "remove 3", "load 1", "load 2"}));
    sequencer.onTaskDone(TaskEndOrdinary, 1);
    sequencer.onTaskDone(TaskEndOrdinary, 2);
    EXPECT_TRUE(sequencer.isEmpty());
}

} // namespace
