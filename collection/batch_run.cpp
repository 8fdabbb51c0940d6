#include "collection/picture_collection.h"

#include "collection/collection_window.h"
#include "collection/picture_loader.h"
#include "collection/qt_text.h"
#include "core/app_folders.h"
#include "engine/image_ops.h"
#include "engine/ordered_jobs.h"

#include <algorithm>
#include <thread>

namespace {

int defaultBatchJobs()
{
    return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

} // namespace

void PictureCollection::startBatch()
{
    const int count = m_pictures.count();
    if (count == 0)
        return;
    m_isRunning = true;
    m_window.showLoading(0, count);
    m_batchSettings.setBatchLevel(m_window.levelText().toInt());
    // The worker must not read controls, so the output choice is taken here; the progress dialog
    // keeps the user from changing it while the run goes on.
    m_batchCustomFolder = m_window.customFolderChecked();
    m_batchCount = count;
    {
        std::lock_guard lock(m_lastFolderMutex);
        m_batchFailures.clear();
    }
    m_batchOutputFolder = m_batchCustomFolder ? toUtf8(m_window.outputFolder()) : std::string();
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
    const int count = m_pictures.count();
    const int jobs = defaultBatchJobs();
    // One picture per core: the library's own threads would only compete with the other pictures.
    const unsigned libraryThreads = imageLibraryThreads();
    if (jobs > 1)
        limitImageLibraryThreads(1);

    // Pictures are compressed on several threads at once; everything the window sees, and the
    // output names, follow list order on this thread, so a run looks and names the same whatever
    // the timing.
    std::string lastFolder;
    runInOrder<BatchStep>(
        static_cast<std::size_t>(count), jobs,
        [this](std::size_t i) { return prepareBatchStep(static_cast<int>(i)); },
        [this, &lastFolder](std::size_t i, BatchStep& step) {
            lastFolder = step.outputFolder;
            return finishBatchStep(static_cast<int>(i), step);
        });

    if (jobs > 1)
        limitImageLibraryThreads(libraryThreads);
    std::lock_guard lock(m_lastFolderMutex);
    m_lastFolder = lastFolder;
}

PictureCollection::BatchStep PictureCollection::prepareBatchStep(int index)
{
    PictureEntry entry = m_pictures.at(index);
    std::string folder = batchOutputFolder(entry.item, m_batchOutputFolder);
    // Stopped: the pictures in progress finish, no further one starts.
    if (!m_isRunning)
        return BatchStep{.outputFolder = std::move(folder),
                         .started = false,
                         .loadedHere = false,
                         .prepared = PreparedPicture()};
    const bool loadedHere = !entry.item.isLoaded;
    if (loadedHere) {
        loadPictureDetails(entry);
        m_pictures.replace(index, entry);
    }
    PreparedPicture prepared = preparePicture(entry.item, folder, m_batchSettings);
    return BatchStep{.outputFolder = std::move(folder),
                     .started = true,
                     .loadedHere = loadedHere,
                     .prepared = std::move(prepared)};
}

bool PictureCollection::finishBatchStep(int index, BatchStep& step)
{
    if (!step.started) {
        m_notifier.send(WM_RUN_PROGRESS, index, 0);
        return false;
    }
    // Its row gets name, pixel size and size text before its compressed size.
    if (step.loadedHere && !m_notifier.send(WM_PICTURE_LOADED, index, 0))
        return false;
    // A window that is gone takes no more outputs; the unpublished ones go with their steps.
    if (m_notifier.isClosed())
        return false;
    const PictureStepResult result = publishPicture(step.prepared);
    if (result.ok()) {
        m_notifier.send(WM_SIZE_RESULT, index, result.finalSize);
    } else {
        {
            std::lock_guard lock(m_lastFolderMutex);
            m_batchFailures.push_back(
                {fromUtf8(m_pictures.itemAt(index).fileName), fromUtf8(result.error)});
        }
        m_notifier.send(WM_PICTURE_FAILED, index, 0);
    }
    return m_notifier.send(WM_RUN_PROGRESS, index, 0);
}
