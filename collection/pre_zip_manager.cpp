#include "collection/pre_zip_manager.h"

#include "collection/picture_list.h"
#include "collection/window_messages.h"
#include "collection/window_notifier.h"
#include "collection/worker_threads.h"
#include "engine/compression_settings.h"
#include "engine/picture_step.h"

#include <algorithm>
#include <limits>

namespace {

bool validLevel(int level)
{
    return level >= 0 && level <= 100;
}

} // namespace

CPreZipManager::CPreZipManager(PictureList& pictures, WindowNotifier& notifier,
                               const std::atomic<bool>& isRunning, WorkerThreads& workers,
                               MemoryBudget& budget)
    : m_pictures(pictures), m_notifier(notifier), m_isRunning(isRunning), m_workers(workers),
      m_budget(budget)
{
}

void CPreZipManager::addJob(const std::string& sourcePath)
{
    std::lock_guard lock(m_mutex);
    if (m_isWorking)
        m_listChanged = true;
    m_jobs.push_back({sourcePath, {}});
}

void CPreZipManager::removeJob(int index)
{
    std::lock_guard lock(m_mutex);
    if (m_isWorking)
        m_listChanged = true;
    if (index >= 0 && index < static_cast<int>(m_jobs.size()))
        m_jobs.erase(m_jobs.begin() + index);
}

void CPreZipManager::removeAllJobs()
{
    std::lock_guard lock(m_mutex);
    if (m_isWorking)
        m_listChanged = true;
    m_jobs = {};
}

EstimateJob CPreZipManager::job(int index) const
{
    std::lock_guard lock(m_mutex);
    if (index < 0 || index >= static_cast<int>(m_jobs.size()))
        return {};
    return m_jobs[index];
}

int CPreZipManager::jobCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_jobs.size());
}

void CPreZipManager::setLevel(int level)
{
    if (!validLevel(level))
        return;
    {
        // Under the jobs' lock, so that the worker's decision to end and this test of whether it
        // is working cannot interleave: a change is either seen by the worker or starts a new one.
        std::lock_guard lock(m_mutex);
        const int previous = m_level.exchange(level);
        if (m_isWorking) {
            if (level != previous)
                m_levelChanged = true;
            return;
        }
        if (m_stopping)
            return;
        m_isWorking = true;
    }
    m_workers.start([this, level] { estimateWorker(level); });
}

void CPreZipManager::setOutputOptions(const OutputOptions& options)
{
    {
        std::lock_guard lock(m_mutex);
        if (options.stripMetadata == m_options.stripMetadata && options.keepFileDate == m_options.keepFileDate)
            return;
        m_options = options;
        ++m_optionsGeneration;
        for (EstimateJob& job : m_jobs)
            job.sizeByLevel.fill(0);
        // As a level change: the running pass starts over, or a new one starts.
        if (m_isWorking) {
            m_levelChanged = true;
            return;
        }
        if (m_stopping)
            return;
        m_isWorking = true;
    }
    const int level = m_level;
    m_workers.start([this, level] { estimateWorker(level); });
}

OutputOptions CPreZipManager::outputOptions() const
{
    std::lock_guard lock(m_mutex);
    return m_options;
}

CompressionSettings CPreZipManager::settingsFor(int level, std::uint64_t& generation) const
{
    CompressionSettings settings = CompressionSettings::forEstimate(level);
    std::lock_guard lock(m_mutex);
    settings.output = m_options;
    generation = m_optionsGeneration;
    return settings;
}

void CPreZipManager::shutdown()
{
    std::lock_guard lock(m_mutex);
    m_stopping = true;
}

bool CPreZipManager::mustStop() const
{
    return m_isRunning || m_stopping;
}

void CPreZipManager::estimateWorker(int level)
{
    for (;;) {
        runPass(level);
        std::lock_guard lock(m_mutex);
        // A change that came after the pass's last check starts the pass over instead of being
        // lost; the window's side sets its flags under this same lock.
        const bool changed = m_levelChanged || m_listChanged;
        m_levelChanged = false;
        m_listChanged = false;
        if (!changed || mustStop()) {
            m_isWorking = false;
            return;
        }
        level = m_level;
    }
}

bool CPreZipManager::checkForChanges(int& level, int& count, int& index)
{
    bool changed = false;
    if (m_levelChanged.exchange(false)) {
        level = m_level;
        changed = true;
    }
    if (m_listChanged.exchange(false)) {
        count = jobCount();
        changed = true;
    }
    if (changed)
        index = -1;
    return changed;
}

void CPreZipManager::runPass(int level)
{
    std::uint64_t generation = 0;
    CompressionSettings settings = settingsFor(level, generation);
    int count = jobCount();
    for (int i = 0; i < count && !mustStop(); ++i) {
        if (checkForChanges(level, count, i)) {
            settings = settingsFor(level, generation);
            continue;
        }
        EstimateJob current;
        {
            std::lock_guard lock(m_mutex);
            // Out of range only when a removal raced the count; its change flag restarts the pass.
            if (i >= static_cast<int>(m_jobs.size()))
                continue;
            current = m_jobs[i];
        }
        if (const std::uint32_t cached = current.sizeByLevel[level]; cached != 0) {
            const bool sent = cached == EstimateJob::failed ? m_notifier.send(WM_SIZE_FAILED, i, 0)
                                                            : m_notifier.send(WM_SIZE_RESULT, i, cached);
            if (!sent)
                break;
            continue;
        }

        PictureItem picture = m_pictures.itemAt(i);
        // Job and picture disagree only while a removal is half done; its flag restarts the pass.
        if (picture.sourcePath != current.sourcePath)
            continue;
        const EstimateResult estimate = estimatePicture(picture, settings, m_budget);
        // A failure is kept like a size, so a broken picture is not decoded again on every pass.
        const std::uint32_t size =
            estimate.ok() ? static_cast<std::uint32_t>(std::min<std::uint64_t>(estimate.size, EstimateJob::failed - 1))
                          : EstimateJob::failed;

        int last = -1;
        {
            std::lock_guard lock(m_mutex);
            // Made with options changed meanwhile: the change's flag starts the pass over.
            for (int j = 0; generation == m_optionsGeneration && j < static_cast<int>(m_jobs.size()); ++j) {
                if (m_jobs[j].sourcePath == current.sourcePath) {
                    m_jobs[j].sizeByLevel[level] = size;
                    last = j;
                }
            }
        }
        if (mustStop())
            break;
        if (checkForChanges(level, count, i)) {
            settings = settingsFor(level, generation);
            continue;
        }
        const bool sent = estimate.ok() ? m_notifier.send(WM_SIZE_RESULT, last, size)
                                        : m_notifier.send(WM_SIZE_FAILED, last, 0);
        if (!sent)
            break;
    }
}
