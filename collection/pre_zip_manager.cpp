#include "collection/pre_zip_manager.h"

#include "collection/picture_list.h"
#include "collection/window_messages.h"
#include "collection/window_notifier.h"
#include "collection/worker_threads.h"
#include "core/app_folders.h"
#include "core/temp_names.h"
#include "core/text_utils.h"
#include "engine/compression_settings.h"
#include "engine/compressor.h"


#include <exception>
#include <filesystem>
#include <system_error>

namespace {

std::string scratchPathFor(const std::string& sourcePath)
{
    const auto dot = sourcePath.rfind('.');
    const std::string extension =
        dot == std::string::npos ? std::string() : asciiLower(sourcePath.substr(dot + 1));
    return GetZipFolder() + nextTempName() + (extension == "png" ? ".png" : ".jpg");
}

bool validLevel(int level)
{
    return level >= 0 && level <= 100;
}

} // namespace

CPreZipManager::CPreZipManager(PictureList& pictures, WindowNotifier& notifier,
                               const std::atomic<bool>& isRunning, WorkerThreads& workers)
    : m_pictures(pictures), m_notifier(notifier), m_isRunning(isRunning), m_workers(workers)
{
}

CPreZipManager::~CPreZipManager()
{
    shutdown();
}

void CPreZipManager::addJob(const std::string& sourcePath)
{
    std::string scratchPath = scratchPathFor(sourcePath);
    std::lock_guard lock(m_mutex);
    if (m_isWorking)
        m_listChanged = true;
    m_jobs.push_back({sourcePath, std::move(scratchPath), {}});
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
        m_isWorking = true;
    }
    startWorker(level);
}

void CPreZipManager::startWorker(int level)
{
    {
        std::lock_guard lock(m_workerMutex);
        if (m_stopping) {
            std::lock_guard jobsLock(m_mutex);
            m_isWorking = false;
            return;
        }
        ++m_activeWorkers;
    }
    m_workers.start([this, level] { estimateWorker(level); });
}

void CPreZipManager::shutdown()
{
    m_stopping = true;
    std::unique_lock lock(m_workerMutex);
    m_workerEnded.wait(lock, [this] { return m_activeWorkers == 0; });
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
            break;
        }
        level = m_level;
    }
    std::lock_guard lock(m_workerMutex);
    --m_activeWorkers;
    m_workerEnded.notify_all();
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
    CompressionSettings settings = CompressionSettings::forEstimate(level);
    int count = jobCount();
    for (int i = 0; i < count && !mustStop(); ++i) {
        const int startLevel = level;
        if (checkForChanges(level, count, i)) {
            if (level != startLevel)
                settings = CompressionSettings::forEstimate(level);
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
        // The copy-back rule compares with the source's size, which a picture still waiting for
        // its details does not carry yet.
        if (!picture.isLoaded)
            picture.originalSize = fileSize(picture.sourcePath);
        bool estimated = true;
        try {
            estimateItem(picture, current.sourcePath, current.scratchPath, settings);
        } catch (const std::exception&) {
            estimated = false;
        }
        // A failure is kept like a size, so a broken picture is not decoded again on every pass.
        const std::uint32_t size = estimated ? fileSize(current.scratchPath) : EstimateJob::failed;
        std::error_code ignored;
        std::filesystem::remove(current.scratchPath, ignored);

        int last = -1;
        {
            std::lock_guard lock(m_mutex);
            for (int j = 0; j < static_cast<int>(m_jobs.size()); ++j) {
                if (m_jobs[j].sourcePath == current.sourcePath) {
                    m_jobs[j].sizeByLevel[level] = size;
                    last = j;
                }
            }
        }
        if (mustStop())
            break;
        const int levelBefore = level;
        if (checkForChanges(level, count, i)) {
            if (level != levelBefore)
                settings = CompressionSettings::forEstimate(level);
            continue;
        }
        const bool sent = estimated ? m_notifier.send(WM_SIZE_RESULT, last, size)
                                    : m_notifier.send(WM_SIZE_FAILED, last, 0);
        if (!sent)
            break;
    }
}
