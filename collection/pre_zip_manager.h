#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "engine/compression_settings.h"

class MemoryBudget;
class PictureList;
class WorkerThreads;
class WindowNotifier;
struct PictureItem;

/// One picture's estimation state: its size at every level.
struct EstimateJob
{
    std::string sourcePath;
    /// 0 = not estimated at that level yet, `failed` = cannot be estimated
    std::array<std::uint32_t, 101> sizeByLevel{};
    /// Marks a level whose estimate failed; estimates are kept below it.
    static constexpr std::uint32_t failed = 0xFFFFFFFF;
};

/// Estimates the compressed size of every listed picture at the current level on one background
/// worker, caching the sizes per level; restarts on level and list changes, stops for a batch run.
class CPreZipManager
{
public:
    static constexpr int initialLevel = 5;

    /// The worker runs on workers, which joins it; its pictures share budget with the batch.
    CPreZipManager(PictureList& pictures, WindowNotifier& notifier,
                   const std::atomic<bool>& isRunning, WorkerThreads& workers, MemoryBudget& budget);

    CPreZipManager(const CPreZipManager&) = delete;
    CPreZipManager& operator=(const CPreZipManager&) = delete;

    void addJob(const std::string& sourcePath);
    void removeJob(int index);
    void removeAllJobs();
    /// Estimates at this level from now on; starts a worker when none is active.
    void setLevel(int level);
    int level() const { return m_level; }
    /// Estimates with these options from now on; the sizes cached with other options go.
    void setOutputOptions(const OutputOptions& options);
    OutputOptions outputOptions() const;
    bool isWorking() const { return m_isWorking; }
    /// Copy of job i (an empty job when out of range), for inspection.
    EstimateJob job(int index) const;
    int jobCount() const;
    /// Starts no more workers and lets the running one end after its current picture; the worker
    /// set it runs on waits for it. Close the notifier first, so the worker is not left waiting
    /// for the window thread.
    void shutdown();

private:
    void estimateWorker(int level);
    /// One pass over the jobs; returns when it is done or must stop.
    void runPass(int level);
    bool mustStop() const;
    bool checkForChanges(int& level, int& count, int& index);
    /// The settings of an estimate at level with the current options, and their generation.
    CompressionSettings settingsFor(int level, std::uint64_t& generation) const;

    PictureList& m_pictures;
    WindowNotifier& m_notifier;
    const std::atomic<bool>& m_isRunning;
    WorkerThreads& m_workers;
    MemoryBudget& m_budget;

    // Guards the jobs, and the flags' changes that decide whether a worker runs.
    mutable std::mutex m_mutex;
    // A deque, so adding thousands of pictures never moves the jobs already there.
    std::deque<EstimateJob> m_jobs;
    OutputOptions m_options;
    // Counts option changes, so a size made with options since replaced is never cached.
    std::uint64_t m_optionsGeneration = 0;

    // Set under m_mutex; atomic because the worker reads them without it between pictures.
    std::atomic<bool> m_isWorking = false;
    std::atomic<bool> m_levelChanged = false;
    std::atomic<bool> m_listChanged = false;
    std::atomic<int> m_level = initialLevel;
    std::atomic<bool> m_stopping = false;
};
