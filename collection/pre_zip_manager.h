#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class PictureList;
class WorkerThreads;
class WindowNotifier;
struct PictureItem;

/// One picture's estimation state: where its scratch output goes and its size at every level.
struct EstimateJob
{
    std::string sourcePath;
    std::string scratchPath;
    /// 0 = not estimated at that level yet, `failed` = cannot be estimated
    std::array<std::uint32_t, 101> sizeByLevel{};
    /// Marks a level whose estimate failed; no output reaches this size.
    static constexpr std::uint32_t failed = 0xFFFFFFFF;
};

/// Estimates the compressed size of every listed picture at the current level on one background
/// worker, caching the sizes per level; restarts on level and list changes, stops for a batch run.
class CPreZipManager
{
public:
    static constexpr int initialLevel = 5;

    CPreZipManager(PictureList& pictures, WindowNotifier& notifier,
                   const std::atomic<bool>& isRunning, WorkerThreads& workers);
    /// Stops the worker and waits for it (see shutdown()).
    ~CPreZipManager();

    CPreZipManager(const CPreZipManager&) = delete;
    CPreZipManager& operator=(const CPreZipManager&) = delete;

    void addJob(const std::string& sourcePath);
    void removeJob(int index);
    void removeAllJobs();
    /// Estimates at this level from now on; starts a worker when none is active.
    void setLevel(int level);
    int level() const { return m_level; }
    bool isWorking() const { return m_isWorking; }
    /// Copy of job i (an empty job when out of range), for inspection.
    EstimateJob job(int index) const;
    int jobCount() const;
    /// Starts no more workers, lets the running one stop after its current picture and waits.
    /// Close the notifier first, so the worker is not left waiting for the window thread.
    void shutdown();

private:
    void estimateWorker(int level);
    /// One pass over the jobs; returns when it is done or must stop.
    void runPass(int level);
    bool mustStop() const;
    bool checkForChanges(int& level, int& count, int& index);
    void startWorker(int level);

    PictureList& m_pictures;
    WindowNotifier& m_notifier;
    const std::atomic<bool>& m_isRunning;
    WorkerThreads& m_workers;

    mutable std::mutex m_mutex;
    // A deque, so adding thousands of pictures never moves the jobs already there.
    std::deque<EstimateJob> m_jobs;

    // Set under m_mutex; atomic because the worker reads them without it between pictures.
    std::atomic<bool> m_isWorking = false;
    std::atomic<bool> m_levelChanged = false;
    std::atomic<bool> m_listChanged = false;
    std::atomic<int> m_level = initialLevel;

    std::atomic<bool> m_stopping = false;
    std::mutex m_workerMutex;
    std::condition_variable m_workerEnded;
    int m_activeWorkers = 0; // guarded by m_workerMutex; covers each whole worker function
};
