#pragma once

#include "collection/picture_id.h"

#include <deque>
#include <mutex>
#include <vector>

class CollectionEvents;
class PictureStore;
class WorkerThreads;

/// Reads the details, preview and tile bitmap of listed pictures on up to `maxLoads` workers: the
/// pictures the window looks at first, then the rest in the order they were added. Each result
/// goes into the store and is announced with detailsRead; a picture removed meanwhile is simply
/// not updated, so removing never waits for a load.
class DetailsLoader
{
public:
    DetailsLoader(PictureStore& store, CollectionEvents& events, WorkerThreads& workers,
                  int maxLoads);

    DetailsLoader(const DetailsLoader&) = delete;
    DetailsLoader& operator=(const DetailsLoader&) = delete;

    /// Queues a picture (once) and starts a worker when one is free.
    void add(PictureId id);
    /// Queued pictures to take first, most wanted first.
    void setPriority(std::vector<PictureId> ids);
    /// Window thread: forgets every queued picture.
    void clear();
    /// While paused no new load starts; the ones under way finish.
    void setPaused(bool paused);
    /// Pictures queued or being loaded.
    bool isBusy() const;
    /// Starts no more loads; the worker set waits for those under way.
    void shutdown();

private:
    /// Under m_mutex.
    void startWorkers();
    bool takeNext(PictureId& id);
    void work();

    PictureStore& m_store;
    CollectionEvents& m_events;
    WorkerThreads& m_workers;
    const int m_maxLoads;

    mutable std::mutex m_mutex;
    std::deque<PictureId> m_queue;
    std::vector<PictureId> m_priority;
    int m_active = 0;
    int m_loading = 0;
    bool m_paused = false;
    bool m_stopping = false;
};
