/*
 * Turns the window's requests into changes of the picture store and work for the loader, the
 * estimator and the compared preview. A request first passes its guards, such as a run going on,
 * an empty list or an unchanged value. It then changes the store or hands the new setting on, and
 * emits its event after that change, so a handler reads the new state. Finished loads come back
 * through m_events, which lets waiting estimates proceed, and a timer looks for source files that
 * changed on disk. Shutting down reverses this: events are cut first, then the workers are joined,
 * and the store is emptied last.
 */
#include "collection/picture_collection.h"

#include "core/app_folders.h"

#include <QFileInfo>

#include <chrono>

PictureCollection::PictureCollection(CollectionPrompts& prompts, int jobs)
    : m_prompts(prompts), m_loader(m_store, m_events, m_workers, jobs),
      m_estimator(m_store, m_events, m_running, m_workers, m_memoryBudget, jobs),
      m_compared(m_running, m_memoryBudget, m_estimator, GetUserDataFolder() + "compared/")
{
    // The collection's own bookkeeping runs first: it is connected before any window.
    QObject::connect(&m_events, &CollectionEvents::detailsRead, &m_events,
                     [this] { onDetailsRead(); });
    QObject::connect(&m_events, &CollectionEvents::runEnded, &m_events, [this] { onRunEnded(); });
    QObject::connect(&m_sourceCheck, &QTimer::timeout, &m_events,
                     [this] { checkSources(m_wanted); });
    m_sourceCheck.start(std::chrono::seconds(2));
}

PictureCollection::~PictureCollection()
{
    // The window may have called shutdown() already, so each step in it has to bear being run a
    // second time.
    shutdown();
}

void PictureCollection::shutdown()
{
    // No event leaves from here on, so nothing reaches a window that is going away.
    QObject::disconnect(&m_events, nullptr, nullptr, nullptr);
    // The timer is a sender of its own, so disconnecting m_events does not silence it.
    m_sourceCheck.stop();
    m_stopRequested = true;
    m_loader.shutdown();
    m_estimator.shutdown();
    m_compared.shutdown();
    // Joined before the store is cleared: a worker still running could write a preview file after
    // the clearing had deleted the others.
    m_workers.joinAll();
    m_running = false;
    // Preview files are scratch files of this window only.
    m_store.clear();
}

void PictureCollection::onDetailsRead()
{
    const bool pending = m_loader.isBusy();
    // Both get the same reading of isBusy(), taken once, so they cannot disagree on whether loads
    // are pending.
    m_estimator.setLoadsPending(pending);
    // A result waiting for the loads is made now.
    m_compared.setLoadsPending(pending);
    if (!pending)
        m_estimator.wake();
}

void PictureCollection::requestRemove(PictureId id)
{
    requestRemove(std::vector<PictureId>{id});
}

void PictureCollection::requestRemove(const std::vector<PictureId>& ids)
{
    // Narrowed to listed ids before asking, so that stale ids neither raise a question nor choose
    // its wording: of ids 4 and 9 with 9 gone, the one-picture question is asked.
    std::vector<PictureId> listed;
    for (const PictureId id : ids) {
        if (m_store.record(id))
            listed.push_back(id);
    }
    if (listed.empty())
        return;
    const CollectionQuestion question =
        listed.size() == 1 ? CollectionQuestion(CollectionQuestion::ConfirmRemove)
                           : CollectionQuestion(CollectionQuestion::ConfirmRemoveSeveral,
                                                static_cast<int>(listed.size()));
    // Only the answer 1 goes ahead; every other answer leaves the list as it is.
    if (m_prompts.ask(question) != 1)
        return;
    for (const PictureId id : listed) {
        // A worker still on the picture finds it gone and keeps nothing.
        m_estimator.removeJob(id);
        // The store has the last word: an id it no longer lists gives false, and no event is sent
        // for it.
        if (m_store.remove(id))
            emit m_events.pictureRemoved(id);
    }
}

void PictureCollection::requestClear()
{
    if (m_store.count() == 0)
        return;
    if (m_prompts.ask(CollectionQuestion(CollectionQuestion::ConfirmClear)) != 1)
        return;
    // Loads and estimate jobs are dropped before the records they refer to.
    m_loader.clear();
    m_estimator.removeAllJobs();
    m_store.clear();
    emit m_events.picturesCleared();
}

void PictureCollection::sortPictures(PictureSortKey key, bool descending)
{
    if (m_running || m_store.count() == 0)
        return;
    m_store.sortBy(
        [key, descending, level = m_level](const PictureRecord& a, const PictureRecord& b) {
            return sortsBefore(a, b, key, descending, level);
        });
    emit m_events.orderChanged();
}

void PictureCollection::setLevel(int level)
{
    // Keeps m_level within 0 to 100. The records hold 101 values per picture, and sorting by
    // estimate indexes them with this level unchecked.
    if (level < 0 || level > 100 || level == m_level)
        return;
    m_level = level;
    m_estimator.setLevel(level);
    m_compared.setLevel(level);
    emit m_events.levelChanged(level);
}

OutputOptions PictureCollection::outputOptions() const
{
    return m_estimator.outputOptions();
}

void PictureCollection::setOutputOptions(const OutputOptions& options)
{
    const OutputOptions current = m_estimator.outputOptions();
    if (options == current)
        return;
    // Compared while the old options are still at hand. If only includeCompressed differs,
    // sameOutputs() is true and the outcomes stay, since the files written would come out the
    // same.
    if (!sameOutputs(options, current))
        m_store.forgetRunOutcomes();
    m_compared.setOutputOptions(options);
    m_estimator.setOutputOptions(options);
    emit m_events.estimatesRestarted();
}

void PictureCollection::includeByHand(const std::vector<PictureId>& ids, bool included)
{
    if (m_running)
        return;
    std::vector<PictureId> changed;
    for (const PictureId id : ids) {
        // The change runs under the store's lock, so it only notes the id. Emitting here would
        // deadlock as soon as a handler on this thread read the store.
        m_store.update(id, [&](PictureRecord& record) {
            if (record.madeHere && record.includedByHand != included) {
                record.includedByHand = included;
                changed.push_back(id);
            }
        });
    }
    // Left out, they were passed over; included, they are estimated like the others.
    if (included)
        m_estimator.again(changed);
    for (const PictureId id : changed)
        emit m_events.includedChanged(id);
}

CompressionGoal PictureCollection::goal() const
{
    return m_estimator.goal();
}

void PictureCollection::setGoal(const CompressionGoal& goal)
{
    // Goals are compared by key, so choosing the present goal again keeps the outcomes and
    // estimates.
    if (m_running || goal.key() == m_estimator.goal().key())
        return;
    m_store.forgetRunOutcomes();
    m_compared.setGoal(goal);
    m_estimator.setGoal(goal);
    emit m_events.estimatesRestarted();
}

bool PictureCollection::isWorking() const
{
    // A batch run does not count here; isRunning() tells of that.
    return m_loader.isBusy() || m_estimator.isWorking();
}

void PictureCollection::checkSources(const std::vector<PictureId>& ids)
{
    // During a run the batch looks at each file as it reaches it.
    if (m_running)
        return;
    std::vector<PictureId> changed;
    for (const PictureId id : ids) {
        FileStamp read;
        std::string path;
        bool loaded = false;
        m_store.read(id, [&](const PictureRecord& record) {
            read = record.sourceStamp;
            path = record.item.sourcePath;
            loaded = record.item.isLoaded;
        });
        // Looked at outside the store's lock.
        if (loaded && fileStampOf(path) != read)
            changed.push_back(id);
    }
    for (const PictureId id : changed) {
        // Forgetting comes before queueing, so the new load fills an emptied record instead of
        // having its results wiped. An id that is gone is skipped.
        if (!m_store.forgetSourceReadings(id))
            continue;
        m_loader.add(id);
        emit m_events.sourceChanged(id);
    }
    m_estimator.again(changed);
}

void PictureCollection::setWantedPictures(const std::vector<PictureId>& ids)
{
    // Kept for the timer, which repeats the check on these ids until the next call replaces them.
    m_wanted = ids;
    checkSources(ids);
    m_loader.setPriority(ids);
    m_estimator.setPriority(ids);
    // New wanted pictures may be estimated while the others still load.
    m_estimator.wake();
}
