#pragma once

#include <functional>
#include <list>
#include <mutex>
#include <thread>

/// The background threads of one owner. Threads are started on demand and joined once they have
/// ended; joinAll() waits for the ones still running, so the owner can go safely after it.
class WorkerThreads
{
public:
    WorkerThreads() = default;
    ~WorkerThreads();

    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    /// Starts work on a new thread; any thread may call this.
    void start(std::function<void()> work);
    /// Waits until every started thread has ended.
    void joinAll();

private:
    struct Worker
    {
        std::thread thread;
        bool finished = false; // guarded by m_mutex
    };

    void reapFinished();

    std::mutex m_mutex;
    std::list<Worker> m_workers;
};
