#pragma once

#include "collection/estimate_scheduler.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/compression_settings.h"

class MemoryBudget;
class PictureList;
class WorkerThreads;
class WindowNotifier;

/// Estimates the compressed size of every listed picture at the current level, one picture per
/// worker on up to `jobs` workers, caching the sizes per level. The selected picture goes first,
/// then the rows on show, then the rest in list order; each result goes to its row as soon as it
/// is ready (WM_ESTIMATE_READY). Stops for a batch run.
class CPreZipManager
{
public:
    static constexpr int initialLevel = 5;

    /// The workers run on workers, which joins them; their pictures share budget with the batch.
    CPreZipManager(PictureList& pictures, WindowNotifier& notifier,
                   const std::atomic<bool>& isRunning, WorkerThreads& workers, MemoryBudget& budget,
                   int jobs);

    CPreZipManager(const CPreZipManager&) = delete;
    CPreZipManager& operator=(const CPreZipManager&) = delete;

    void addJob(const std::string& sourcePath);
    void removeJob(int index);
    void removeAllJobs();
    /// Window thread: every row waits for this level's size now. Pictures of the last level that
    /// have not started are given up; the running ones finish into that level's cache; the new
    /// level starts on every worker at once, even while they finish.
    void setLevel(int level);
    /// Starts workers for pictures that still wait for their size at the current level.
    void wake();
    /// While pictures load, only the wanted pictures are estimated: the rows' details come first.
    /// Clearing it starts the workers for the rest.
    void setLoadsPending(bool pending);
    /// While held, the workers take no new picture; releasing the hold starts them again.
    void setHeld(bool held);
    /// Pictures (list indices) to estimate before the others, most wanted first.
    void setPriority(const std::vector<int>& indices);
    /// Window thread, when a batch run starts: estimates still on their way are not shown over
    /// the sizes the run reports.
    void batchStarted();
    /// An estimate WM_ESTIMATE_READY brought, as the window shows it.
    struct ShownEstimate
    {
        int row = -1; ///< -1 when the picture is gone or the estimate no longer belongs on show
        float similarity = 0; ///< of the result at the current level to the source
    };
    /// Window thread: where the estimate WM_ESTIMATE_READY brought goes, with the similarity
    /// cached beside its size.
    ShownEstimate shownEstimate(std::uint64_t id, std::uint32_t pass) const;

    /// Window thread: estimates with these options from now on. Every level's cached sizes go,
    /// and a new pass starts as for a level change; estimates running with the old options are
    /// neither cached nor shown.
    void setOutputOptions(const OutputOptions& options);
    OutputOptions outputOptions() const;

    int level() const;
    /// True while workers run or a hold keeps them from running.
    bool isWorking() const;
    /// Copy of job i (an empty job when out of range), for inspection.
    EstimateJob job(int index) const;
    int jobCount() const;
    /// Starts no more workers and lets the running ones end after their current picture; the
    /// worker set they run on waits for them. Close the notifier first, so no worker is left
    /// waiting for the window thread.
    void shutdown();

    /// WM_ESTIMATE_READY carries the pass in the high half of lParam and the size (or
    /// EstimateJob::failed) in the low half.
    static std::int64_t packResult(std::uint32_t pass, std::uint32_t size)
    {
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(pass) << 32) | size);
    }
    static std::uint32_t passOf(std::int64_t lParam)
    {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(lParam) >> 32);
    }
    static std::uint32_t sizeOf(std::int64_t lParam) { return static_cast<std::uint32_t>(lParam); }

private:
    /// Under m_mutex: starts workers until the current pass has `jobs` of them.
    void startWorkers();
    void estimateWorker(std::uint32_t pass);
    bool mustStop() const;

    PictureList& m_pictures;
    WindowNotifier& m_notifier;
    const std::atomic<bool>& m_isRunning;
    WorkerThreads& m_workers;
    MemoryBudget& m_budget;
    const int m_jobs;

    // Guards everything below; never held while estimating or sending a notification.
    mutable std::mutex m_mutex;
    EstimateScheduler m_scheduler{initialLevel};
    // Workers alive, and those working for the current pass (the others finish a picture of an
    // earlier pass and then join it or end).
    int m_activeWorkers = 0;
    int m_passWorkers = 0;
    // The pass a batch run started; estimates begun before it are never shown.
    std::uint32_t m_batchPass = 0;
    bool m_loadsPending = false;
    bool m_held = false;
    OutputOptions m_options;
    std::atomic<bool> m_stopping = false;
};
