#include "collection/picture_collection.h"

#include "collection/collection_window.h"
#include "collection/picture_loader.h"
#include "collection/qt_text.h"
#include "core/app_folders.h"
#include "engine/batch_runner.h"

#include <optional>
#include <vector>

void PictureCollection::startBatch(const BatchRequest& request)
{
    const int count = m_pictures.count();
    if (count == 0)
        return;
    m_isRunning = true;
    m_estimator.batchStarted();
    m_window.showLoading(0, count);
    // Copied here, so the worker reads no window state; the progress dialog keeps the user from
    // changing the choice while the run goes on.
    m_batchOptions.settings = CompressionSettings::forBatch(request.level);
    m_batchOptions.settings.output = m_estimator.outputOptions();
    m_batchOptions.customFolder = toUtf8(request.outputFolder);
    m_batchOptions.jobs = defaultJobs();
    m_batchCount = count;
    {
        std::lock_guard lock(m_lastFolderMutex);
        m_batchFailures.clear();
    }
    m_sequencer.pushFront(TaskKind::RunBatch, -1);
    startIfIdle();
}

void PictureCollection::startBatchWorker()
{
    m_workers.start([this] {
        SetWorkingDirToAppFolder();
        runBatchLoop();
        m_notifier.send(WM_TASK_DONE, 0, TaskEndBatch);
    });
}

void PictureCollection::runBatchLoop()
{
    // No removal or clearing runs during a run, so the count and the indices stay valid.
    const std::size_t count = static_cast<std::size_t>(m_pictures.count());
    // Written by the worker that loads picture i, read when picture i is reported: the run hands
    // the one to the other.
    std::vector<char> loadedHere(count, 0);
    std::string lastFolder;
    runBatch(
        count, m_batchOptions, m_memoryBudget,
        [this, &loadedHere](std::size_t i) -> std::optional<PictureItem> {
            // Stopped, or the window is gone: the pictures in progress finish, no further one
            // starts.
            if (!m_isRunning || m_notifier.isClosed())
                return std::nullopt;
            const int index = static_cast<int>(i);
            PictureEntry entry = m_pictures.at(index);
            if (!entry.item.isLoaded) {
                loadPictureDetails(entry);
                m_pictures.replace(index, entry);
                loadedHere[i] = 1;
            }
            return entry.item;
        },
        [this, &loadedHere, &lastFolder](std::size_t i, const BatchPictureResult& picture) {
            const int index = static_cast<int>(i);
            if (picture.started) {
                lastFolder = picture.outputFolder;
                // Its row gets name, pixel size and size text before its compressed size.
                if (loadedHere[i] != 0 && !m_notifier.send(WM_PICTURE_LOADED, index, 0))
                    return false;
                if (picture.result.ok())
                    m_notifier.send(WM_SIZE_RESULT, index, picture.result.finalSize);
                else
                    reportPictureFailed(index, picture.result.error);
            }
            return m_notifier.send(WM_RUN_PROGRESS, index, 0);
        });
    std::lock_guard lock(m_lastFolderMutex);
    m_lastFolder = lastFolder;
}

void PictureCollection::reportPictureFailed(int index, const std::string& error)
{
    {
        std::lock_guard lock(m_lastFolderMutex);
        m_batchFailures.push_back({fromUtf8(m_pictures.itemAt(index).fileName), fromUtf8(error)});
    }
    m_notifier.send(WM_PICTURE_FAILED, index, 0);
}
