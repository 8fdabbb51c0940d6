/*
 * Reads picture details on a limited number of worker loops fed from one queue of ids. add and
 * setPaused start workers, and each worker repeats takeNext, load, store and announce until
 * takeNext refuses, then ends. m_mutex guards the queue, priorities, counters and flags, and is
 * released while a picture is read, so the window can queue or clear meanwhile.
 */
#include "collection/details_loader.h"

#include "collection/collection_events.h"
#include "collection/picture_loader.h"
#include "collection/picture_store.h"
#include "collection/worker_threads.h"

#include <algorithm>

DetailsLoader::DetailsLoader(PictureStore& store, CollectionEvents& events, WorkerThreads& workers,
                             int maxLoads)
    : m_store(store), m_events(events), m_workers(workers), m_maxLoads(std::max(1, maxLoads))
{
}

void DetailsLoader::add(PictureId id)
{
    std::lock_guard lock(m_mutex);
    // In id order, which takeNext relies on; a picture read again has an early id.
    const auto place = std::lower_bound(m_queue.begin(), m_queue.end(), id);
    if (place == m_queue.end() || *place != id)
        m_queue.insert(place, id);
    startWorkers();
}

void DetailsLoader::setPriority(std::vector<PictureId> ids)
{
    std::lock_guard lock(m_mutex);
    m_priority = std::move(ids);
}

void DetailsLoader::clear()
{
    std::lock_guard lock(m_mutex);
    m_queue.clear();
    m_priority.clear();
}

void DetailsLoader::setPaused(bool paused)
{
    std::lock_guard lock(m_mutex);
    m_paused = paused;
    startWorkers();
}

bool DetailsLoader::isBusy() const
{
    std::lock_guard lock(m_mutex);
    return m_loading > 0 || !m_queue.empty();
}

void DetailsLoader::shutdown()
{
    std::lock_guard lock(m_mutex);
    m_stopping = true;
    m_queue.clear();
}

void DetailsLoader::startWorkers()
{
    if (m_paused || m_stopping)
        return;
    // One worker per picture under way or queued, up to the limit: with a limit of 4, 1 loading, 2
    // queued and 1 active, wanted is 3 and two workers start.
    const int wanted = std::min<int>(m_maxLoads, m_loading + static_cast<int>(m_queue.size()));
    while (m_active < wanted) {
        ++m_active;
        m_workers.start([this] { work(); });
    }
}

bool DetailsLoader::takeNext(PictureId& id)
{
    if (m_paused || m_stopping || m_queue.empty())
        return false;
    auto next = m_queue.begin();
    // The queue is in adding order, so ids ascend along it.
    for (const PictureId wanted : m_priority) {
        // Ids stay in m_priority after being taken, so one no longer queued is passed over here.
        const auto found = std::lower_bound(m_queue.begin(), m_queue.end(), wanted);
        if (found != m_queue.end() && *found == wanted) {
            next = found;
            break;
        }
    }
    id = *next;
    m_queue.erase(next);
    return true;
}

void DetailsLoader::work()
{
    for (;;) {
        PictureId id = 0;
        {
            std::lock_guard lock(m_mutex);
            if (!takeNext(id)) {
                // Done under the lock that found nothing to take, so a later add sees the lower
                // count and starts a worker instead of leaving its picture queued.
                --m_active;
                return;
            }
            ++m_loading;
        }
        if (std::optional<PictureRecord> record = m_store.record(id);
            record && !record->item.isLoaded) {
            loadPictureDetails(*record);
            storeLoadedDetails(m_store, *record);
        }
        {
            std::lock_guard lock(m_mutex);
            --m_loading;
        }
        // Told even for a picture gone meanwhile: the window learns from it that loads ended.
        emit m_events.detailsRead(id);
    }
}
