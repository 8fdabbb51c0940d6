#pragma once

#include "collection/estimate_scheduler.h"
#include "collection/picture_id.h"
#include "engine/compression_goal.h"
#include "engine/output_options.h"

#include <atomic>
#include <mutex>
#include <vector>

class CollectionEvents;
class MemoryBudget;
class PictureStore;
class WorkerThreads;

/// Estimates the compressed size of every listed picture at the current level, one picture per
/// worker on up to `jobs` workers, keeping the sizes per level in the picture store. The selected
/// picture goes first, then the rows on show, then the rest in list order; each result is
/// announced with estimateReady as soon as it is stored. Pictures a run leaves out are passed
/// over. Rests while a batch runs.
class CPreZipManager
{
public:
    static constexpr int initialLevel = 5;

    /// The workers run on workers, which joins them; their pictures share budget with the batch.
    CPreZipManager(PictureStore& store, CollectionEvents& events,
                   const std::atomic<bool>& isRunning, WorkerThreads& workers, MemoryBudget& budget,
                   int jobs);

    CPreZipManager(const CPreZipManager&) = delete;
    CPreZipManager& operator=(const CPreZipManager&) = delete;

    void addJob(PictureId id);
    void removeJob(PictureId id);
    void removeAllJobs();
    /// Every picture is answered at this level now. Pictures of the last level that have not
    /// started are given up; the running ones finish into that level's sizes; the new level
    /// starts on every worker at once, even while they finish.
    void setLevel(int level);
    /// Starts workers for pictures that still wait for their size at the current level.
    void wake();
    /// The pictures are offered once more in this pass: they were passed over, being left out of
    /// runs, and are included now.
    void again(const std::vector<PictureId>& ids);
    /// After a batch run: every picture is answered again at the current level, the ones the
    /// run wrote from their stored sizes.
    void resume();
    /// While pictures load, only the wanted pictures are estimated: the rows' details come first.
    /// Clearing it starts the workers for the rest.
    void setLoadsPending(bool pending);
    /// While held, the workers take no new picture; releasing the hold starts them again.
    void setHeld(bool held);
    /// Pictures to estimate before the others, most wanted first.
    void setPriority(std::vector<PictureId> ids);

    /// Estimates with these options from now on. Every level's stored sizes go, and a new pass
    /// starts; estimates running with the old options are neither kept nor announced. Options
    /// that only include or leave out pictures this program made keep the sizes.
    void setOutputOptions(const OutputOptions& options);
    OutputOptions outputOptions() const;

    /// Estimates for this goal from now on: the sizes of the last goal are kept aside and those
    /// kept for this one come back; estimates running for the old goal are neither kept nor
    /// announced.
    void setGoal(const CompressionGoal& goal);
    CompressionGoal goal() const;

    /// True while workers run or a hold keeps them from running.
    bool isWorking() const;
    /// Starts no more workers and lets the running ones end after their current picture; the
    /// worker set they run on waits for them.
    void shutdown();

private:
    /// Under m_mutex: starts workers until the current pass has `jobs` of them.
    void startWorkers();
    void estimateWorker(std::uint32_t pass);
    bool mustStop() const;

    PictureStore& m_store;
    CollectionEvents& m_events;
    const std::atomic<bool>& m_isRunning;
    WorkerThreads& m_workers;
    MemoryBudget& m_budget;
    const int m_jobs;

    // Guards everything below; never held while estimating or emitting. It may be taken before
    // the store's lock, never after it.
    mutable std::mutex m_mutex;
    EstimateScheduler m_scheduler{initialLevel};
    // Workers alive, and those working for the current pass (the others finish a picture of an
    // earlier pass and then join it or end).
    int m_activeWorkers = 0;
    int m_passWorkers = 0;
    bool m_loadsPending = false;
    bool m_held = false;
    OutputOptions m_options;
    CompressionGoal m_goal;
    std::atomic<bool> m_stopping = false;
};
