/*
 * Each thread flags its own list entry when its work ends; later starts join the flagged entries,
 * and joinAll() takes whatever is left.
 */
#include "collection/worker_threads.h"

WorkerThreads::~WorkerThreads()
{
    joinAll();
}

void WorkerThreads::start(std::function<void()> work)
{
    reapFinished();
    std::lock_guard lock(m_mutex);
    // The thread keeps this reference: list nodes hold their address through splice and swap.
    Worker& worker = m_workers.emplace_back();
    worker.thread = std::thread([this, &worker, work = std::move(work)] {
        work();
        std::lock_guard finishing(m_mutex);
        worker.finished = true;
    });
}

void WorkerThreads::reapFinished()
{
    std::list<Worker> finished;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            auto next = std::next(it);
            if (it->finished)
                finished.splice(finished.end(), m_workers, it);
            it = next;
        }
    }
    // Each of these has only its last unlock left to do.
    for (Worker& worker : finished)
        worker.thread.join();
}

void WorkerThreads::joinAll()
{
    for (;;) {
        std::list<Worker> all;
        {
            std::lock_guard lock(m_mutex);
            if (m_workers.empty())
                return;
            // Joined outside the lock, which ending threads need to set their flag; the loop
            // catches threads that running work starts meanwhile.
            all.swap(m_workers);
        }
        for (Worker& worker : all)
            worker.thread.join();
    }
}
