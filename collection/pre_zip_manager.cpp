#include "collection/pre_zip_manager.h"

#include "collection/picture_list.h"
#include "collection/window_messages.h"
#include "collection/window_notifier.h"
#include "collection/worker_threads.h"
#include "engine/compression_settings.h"
#include "engine/picture_step.h"

#include <algorithm>

namespace {

bool validLevel(int level)
{
    return level >= 0 && level <= 100;
}

} // namespace

CPreZipManager::CPreZipManager(PictureList& pictures, WindowNotifier& notifier,
                               const std::atomic<bool>& isRunning, WorkerThreads& workers,
                               MemoryBudget& budget, int jobs)
    : m_pictures(pictures), m_notifier(notifier), m_isRunning(isRunning), m_workers(workers),
      m_budget(budget), m_jobs(std::max(1, jobs))
{
}

void CPreZipManager::addJob(const std::string& sourcePath)
{
    std::lock_guard lock(m_mutex);
    m_scheduler.add(sourcePath);
}

void CPreZipManager::removeJob(int index)
{
    std::lock_guard lock(m_mutex);
    m_scheduler.removeAt(index);
}

void CPreZipManager::removeAllJobs()
{
    std::lock_guard lock(m_mutex);
    m_scheduler.clear();
}

EstimateJob CPreZipManager::job(int index) const
{
    std::lock_guard lock(m_mutex);
    if (index < 0 || index >= m_scheduler.count())
        return {};
    return m_scheduler.at(index);
}

int CPreZipManager::jobCount() const
{
    std::lock_guard lock(m_mutex);
    return m_scheduler.count();
}

int CPreZipManager::level() const
{
    std::lock_guard lock(m_mutex);
    return m_scheduler.level();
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

void CPreZipManager::setPriority(const std::vector<int>& indices)
{
    std::lock_guard lock(m_mutex);
    m_scheduler.setPriority(indices);
}

void CPreZipManager::batchStarted()
{
    std::lock_guard lock(m_mutex);
    // The run's sizes stay in the rows: nothing listed now is estimated again at this level,
    // whoever wakes the workers after the run.
    m_scheduler.newPassWithoutListed();
    m_passWorkers = 0;
    m_batchPass = m_scheduler.pass();
}

CPreZipManager::ShownEstimate CPreZipManager::shownEstimate(std::uint64_t id,
                                                            std::uint32_t pass) const
{
    std::lock_guard lock(m_mutex);
    if (pass != m_scheduler.pass())
        return {};
    const int row = m_scheduler.indexOf(id);
    if (row < 0)
        return {};
    // A result on show belongs to the current pass, whose level is the scheduler's.
    return {row,
            m_scheduler.at(row).similarityByLevel[static_cast<std::size_t>(m_scheduler.level())]};
}

void CPreZipManager::setOutputOptions(const OutputOptions& options)
{
    std::lock_guard lock(m_mutex);
    if (options.stripMetadata == m_options.stripMetadata &&
        options.keepFileDate == m_options.keepFileDate)
        return;
    m_options = options;
    m_scheduler.forgetSizes();
    m_scheduler.newPass(m_scheduler.level());
    m_passWorkers = 0;
    startWorkers();
}

OutputOptions CPreZipManager::outputOptions() const
{
    std::lock_guard lock(m_mutex);
    return m_options;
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
            pick = std::move(*next);
            // Taken with the pick, so the options always match the generation of its size.
            settings = CompressionSettings::forBatch(pick.level);
            settings.output = m_options;
        }

        std::uint32_t size = pick.cached;
        std::uint32_t sendPass = pick.pass;
        if (size == 0) {
            const PictureItem picture =
                m_pictures.itemAt(m_pictures.indexOfSource(pick.sourcePath));
            if (picture.sourcePath != pick.sourcePath) {
                // Removed since it was taken: its job went first, so nothing waits for it.
                std::lock_guard lock(m_mutex);
                m_scheduler.finished(pick, 0);
                continue;
            }
            const EstimateResult estimate = estimatePicture(picture, settings, m_budget);
            // A failure is kept like a size, so a broken picture is not decoded again on every
            // pass.
            size = estimate.ok() ? static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                       estimate.size, EstimateJob::failed - 1))
                                 : EstimateJob::failed;
            std::lock_guard lock(m_mutex);
            // Made with options replaced since: the new pass estimates the picture again.
            if (!m_scheduler.finished(pick, size, static_cast<float>(estimate.similarity)))
                continue;
            // A pass at the same level started meanwhile left this picture to this worker.
            if (pick.level == m_scheduler.level() && pick.pass >= m_batchPass)
                sendPass = m_scheduler.pass();
        }
        if (!m_notifier.send(WM_ESTIMATE_READY, static_cast<std::int64_t>(pick.id),
                             packResult(sendPass, size))) {
            std::lock_guard lock(m_mutex);
            if (pass == m_scheduler.pass())
                --m_passWorkers;
            --m_activeWorkers;
            return;
        }
    }
}
