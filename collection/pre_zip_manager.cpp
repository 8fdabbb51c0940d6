#include "collection/pre_zip_manager.h"

#include "collection/collection_events.h"
#include "collection/picture_store.h"
#include "collection/worker_threads.h"
#include "engine/compression_mark.h"
#include "engine/compression_settings.h"
#include "engine/picture_step.h"

#include <algorithm>

namespace {

bool validLevel(int level)
{
    return level >= 0 && level <= 100;
}

bool leftOutOfRuns(const PictureRecord& record, const OutputOptions& options)
{
    if (record.item.isLoaded)
        return record.leftOut(options);
    // Its details, which tell, are still being read: its file tells as well.
    return !options.includeCompressed && fileCarriesCompressionMark(record.item.sourcePath);
}

} // namespace

CPreZipManager::CPreZipManager(PictureStore& store, CollectionEvents& events,
                               const std::atomic<bool>& isRunning, WorkerThreads& workers,
                               MemoryBudget& budget, int jobs)
    : m_store(store), m_events(events), m_isRunning(isRunning), m_workers(workers),
      m_budget(budget), m_jobs(std::max(1, jobs))
{
}

void CPreZipManager::addJob(PictureId id)
{
    std::lock_guard lock(m_mutex);
    m_scheduler.add(id);
}

void CPreZipManager::removeJob(PictureId id)
{
    std::lock_guard lock(m_mutex);
    m_scheduler.remove(id);
}

void CPreZipManager::removeAllJobs()
{
    std::lock_guard lock(m_mutex);
    m_scheduler.clear();
}

bool CPreZipManager::isWorking() const
{
    std::lock_guard lock(m_mutex);
    // A hold only pauses the pass; it is not over.
    return m_activeWorkers > 0 || m_held;
}

void CPreZipManager::setLevel(int level)
{
    if (!validLevel(level))
        return;
    std::lock_guard lock(m_mutex);
    m_scheduler.newPass(level);
    // The workers still on the last level's pictures count no more: the new level gets a full set.
    m_passWorkers = 0;
    startWorkers();
}

void CPreZipManager::wake()
{
    std::lock_guard lock(m_mutex);
    startWorkers();
}

void CPreZipManager::again(const std::vector<PictureId>& ids)
{
    if (ids.empty())
        return;
    std::lock_guard lock(m_mutex);
    for (const PictureId id : ids)
        m_scheduler.again(id);
    startWorkers();
}

void CPreZipManager::resume()
{
    std::lock_guard lock(m_mutex);
    m_scheduler.newPass(m_scheduler.level());
    m_passWorkers = 0;
    startWorkers();
}

void CPreZipManager::setLoadsPending(bool pending)
{
    std::lock_guard lock(m_mutex);
    const bool resumed = m_loadsPending && !pending;
    m_loadsPending = pending;
    if (resumed)
        startWorkers();
}

void CPreZipManager::setHeld(bool held)
{
    std::lock_guard lock(m_mutex);
    const bool released = m_held && !held;
    m_held = held;
    if (released)
        startWorkers();
}

void CPreZipManager::setPriority(std::vector<PictureId> ids)
{
    std::lock_guard lock(m_mutex);
    m_scheduler.setPriority(std::move(ids));
}

void CPreZipManager::setOutputOptions(const OutputOptions& options)
{
    std::lock_guard lock(m_mutex);
    if (options == m_options)
        return;
    const bool sizesChange = !sameOutputs(options, m_options);
    m_options = options;
    if (sizesChange) {
        m_scheduler.forgetRunning();
        m_store.forgetEstimates();
    }
    // A new pass also reaches the pictures the new options no longer leave out.
    m_scheduler.newPass(m_scheduler.level());
    m_passWorkers = 0;
    startWorkers();
}

OutputOptions CPreZipManager::outputOptions() const
{
    std::lock_guard lock(m_mutex);
    return m_options;
}

void CPreZipManager::setGoal(const CompressionGoal& goal)
{
    std::lock_guard lock(m_mutex);
    if (goal.key() == m_goal.key())
        return;
    m_store.switchEstimates(m_goal.key(), goal.key());
    m_goal = goal;
    m_scheduler.forgetRunning();
    m_scheduler.newPass(m_scheduler.level());
    m_passWorkers = 0;
    startWorkers();
}

CompressionGoal CPreZipManager::goal() const
{
    std::lock_guard lock(m_mutex);
    return m_goal;
}

void CPreZipManager::shutdown()
{
    m_stopping = true;
}

bool CPreZipManager::mustStop() const
{
    return m_isRunning || m_stopping;
}

void CPreZipManager::startWorkers()
{
    if (mustStop())
        return;
    const std::uint32_t pass = m_scheduler.pass();
    while (m_passWorkers < m_jobs) {
        ++m_passWorkers;
        ++m_activeWorkers;
        m_workers.start([this, pass] { estimateWorker(pass); });
    }
}

void CPreZipManager::estimateWorker(std::uint32_t pass)
{
    for (;;) {
        EstimateScheduler::Pick pick;
        CompressionSettings settings;
        {
            std::lock_guard lock(m_mutex);
            const bool current = pass == m_scheduler.pass();
            std::optional<EstimateScheduler::Pick> next;
            if (!mustStop() && !m_held && (current || m_passWorkers < m_jobs))
                next = m_scheduler.next(m_loadsPending);
            if (!next) {
                if (current)
                    --m_passWorkers;
                --m_activeWorkers;
                return;
            }
            if (!current) {
                // Done with a picture of an earlier pass: works for the current one from now on.
                pass = m_scheduler.pass();
                ++m_passWorkers;
            }
            pick = *next;
            // Taken with the pick, so the options always match the generation of its size.
            settings = CompressionSettings::forBatch(pick.level);
            settings.output = m_options;
            settings.goal = m_goal;
        }

        const auto level = static_cast<std::size_t>(pick.level);
        const std::optional<PictureRecord> record = m_store.record(pick.id);
        // A picture a run leaves out costs nothing; including it offers it again.
        const bool wanted = record && !leftOutOfRuns(*record, settings.output);
        bool announce = wanted;
        // A picture the last run wrote at this level shows what it wrote.
        const bool written =
            wanted && record->run.state == RunOutcome::Written && record->run.level == pick.level;
        if (wanted && record->sizeByLevel[level] == 0 && !written) {
            const EstimateResult estimate = estimatePicture(record->item, settings, m_budget);
            // A failure is kept like a size, so a broken picture is not decoded again on every
            // pass.
            const std::uint32_t size = estimate.ok()
                                           ? static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                                 estimate.size, PictureRecord::failedEstimate - 1))
                                           : PictureRecord::failedEstimate;
            std::lock_guard lock(m_mutex);
            // Made with options replaced since: the new pass estimates the picture again.
            announce =
                m_scheduler.finished(pick) && m_store.update(pick.id, [&](PictureRecord& stored) {
                    stored.sizeByLevel[level] = size;
                    stored.similarityByLevel[level] = static_cast<float>(estimate.similarity);
                    stored.estimateFailureByLevel[level] = estimate.failure;
                    if (estimate.ok()) {
                        stored.sourceFrames = estimate.sourceFrames;
                        stored.shrunkToFit = {estimate.goal.columns, estimate.goal.rows};
                    }
                });
        } else {
            std::lock_guard lock(m_mutex);
            m_scheduler.finished(pick);
            // Passed over under settings a newer pass replaced: that pass skipped the picture
            // while this worker held it, and the new settings may want it.
            if (pick.pass != m_scheduler.pass()) {
                m_scheduler.again(pick.id);
                startWorkers();
            }
        }
        if (announce)
            emit m_events.estimateReady(pick.id, pick.level);
    }
}
