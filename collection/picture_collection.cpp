#include "collection/picture_collection.h"

#include "collection/collection_window.h"
#include "collection/picture_loader.h"
#include "collection/qt_text.h"
#include "core/app_folders.h"

#include <QFileInfo>

PictureCollection::PictureCollection(CollectionWindow& window, std::atomic<bool>& isRunning,
                                     int jobs)
    : m_window(window), m_isRunning(isRunning),
      m_notifier([this](WindowMessage message, std::int64_t wParam, std::int64_t lParam) {
          handleNotification(message, wParam, lParam);
      }),
      m_estimator(m_pictures, m_notifier, isRunning, m_workers, m_memoryBudget, jobs),
      m_compared(isRunning, m_memoryBudget, m_estimator, GetUserDataFolder() + "compared/"),
      m_sequencer(*this, jobs)
{
}

PictureCollection::~PictureCollection()
{
    shutdown();
}

void PictureCollection::shutdown()
{
    // Release workers waiting for the window first, then stop them and wait: after this nothing
    // runs that could reach the window or the members below.
    m_notifier.close();
    m_isRunning = false;
    m_estimator.shutdown();
    m_compared.shutdown();
    m_workers.joinAll();
    // Preview files are scratch files of this window only.
    m_pictures.clear();
}

void PictureCollection::handleNotification(WindowMessage message, std::int64_t wParam,
                                           std::int64_t lParam)
{
    switch (message) {
    case WM_PICTURE_LOADED:
        onPictureLoaded(static_cast<int>(wParam));
        break;
    case WM_TASK_DONE:
        onTaskDone(static_cast<int>(lParam), static_cast<int>(wParam));
        break;
    case WM_RUN_PROGRESS:
        onRunProgress(static_cast<int>(wParam));
        break;
    case WM_SIZE_RESULT:
        onSizeResult(static_cast<int>(wParam), static_cast<std::uint32_t>(lParam));
        break;
    case WM_SIZE_FAILED:
        onSizeFailed(static_cast<int>(wParam));
        break;
    case WM_PICTURE_FAILED:
        onPictureFailed(static_cast<int>(wParam));
        break;
    case WM_ESTIMATE_READY:
        onEstimateReady(static_cast<std::uint64_t>(wParam), lParam);
        break;
    }
}

void PictureCollection::onPictureLoaded(int index)
{
    if (index < 0 || index >= m_window.rowCount())
        return;
    const PictureEntry entry = m_pictures.at(index);
    const PictureItem& item = entry.item;
    if (entry.loadError.empty())
        m_window.setRowDetails(
            index, {fromUtf8(item.fileName), item.width, item.height, item.originalSize});
    else
        m_window.setRowUnreadable(index, fromUtf8(item.fileName), fromUtf8(entry.loadError));
    m_window.refreshViews(index);
    m_window.showPreview(index);
}

void PictureCollection::onSizeResult(int index, std::uint32_t size)
{
    if (index < 0 || index >= m_window.rowCount())
        return;
    m_window.setRowCompressed(index, size);
    m_window.refreshViews(index);
}

void PictureCollection::onSizeFailed(int index)
{
    if (index < 0 || index >= m_window.rowCount())
        return;
    m_window.setRowNoEstimate(index);
    m_window.refreshViews(index);
}

void PictureCollection::onEstimateReady(std::uint64_t id, std::int64_t passAndSize)
{
    // Found here, on the thread that removes pictures, so the size goes to its own row.
    const CPreZipManager::ShownEstimate shown =
        m_estimator.shownEstimate(id, CPreZipManager::passOf(passAndSize));
    const int row = shown.row;
    if (row < 0 || row >= m_window.rowCount())
        return;
    const std::uint32_t size = CPreZipManager::sizeOf(passAndSize);
    if (size == EstimateJob::failed) {
        onSizeFailed(row);
        return;
    }
    m_window.setRowEstimate(row, {size, shown.similarity});
    m_window.refreshViews(row);
}

void PictureCollection::onPictureFailed(int index)
{
    QString reason;
    {
        std::lock_guard lock(m_lastFolderMutex);
        if (!m_batchFailures.empty())
            reason = m_batchFailures.back().reason;
    }
    if (index < 0 || index >= m_window.rowCount())
        return;
    m_window.setRowCompressFailed(index, reason);
    m_window.refreshViews(index);
}

void PictureCollection::onRunProgress(int index)
{
    if (!m_isRunning)
        return;
    const int count = m_pictures.count();
    if (index + 1 >= count)
        m_isRunning = false;
    m_window.showLoading(index + 1, count);
}

void PictureCollection::onTaskDone(int endCode, int argument)
{
    std::vector<BatchFailure> failures;
    if (endCode == TaskEndBatch) {
        std::string folder;
        {
            std::lock_guard lock(m_lastFolderMutex);
            folder.swap(m_lastFolder);
            failures.swap(m_batchFailures);
        }
        // A folder that is gone (the reason the run failed) has nothing to show.
        if (!folder.empty() && QFileInfo(fromUtf8(folder)).isDir())
            m_window.openFolder(fromUtf8(folder));
    }
    m_sequencer.onTaskDone(endCode, argument);
    m_estimator.setLoadsPending(m_sequencer.loadsUnderWay());
    // A result waiting for a batch run or for the loads is made now.
    m_compared.setLoadsPending(m_sequencer.loadsUnderWay());
    // After the progress display has gone, so the report is not shown over it.
    if (!failures.empty())
        m_window.reportBatchFailures(failures, m_batchCount);
}

void PictureCollection::startIfIdle()
{
    m_sequencer.startIfIdle();
}

bool PictureCollection::isPictureLoaded(int index)
{
    return m_pictures.itemAt(index).isLoaded;
}

void PictureCollection::startLoadWorker(int index)
{
    m_workers.start([this, index] { loadWorker(index); });
}

void PictureCollection::loadWorker(int index)
{
    PictureEntry entry = m_pictures.at(index);
    if (!entry.item.sourcePath.empty()) {
        loadPictureDetails(entry);
        m_pictures.replace(index, entry);
    }
    m_estimator.wake();
    if (m_notifier.send(WM_PICTURE_LOADED, index, 0))
        m_notifier.send(WM_TASK_DONE, index, TaskEndOrdinary);
}

bool PictureCollection::removePictureAt(int index)
{
    if (index < 0 || index >= m_pictures.count())
        return false;
    m_window.tilesChanged(true);
    // The job goes first: an estimation worker that still finds the picture then finds no job to
    // store its size in, and a worker that no longer finds it gives the job up.
    m_estimator.removeJob(index);
    m_pictures.removeAt(index);
    if (index < m_window.rowCount())
        m_window.removeRow(index);
    m_window.tilesChanged(false);
    m_window.refreshViews(index);
    m_window.showPreview(index);
    if (m_pictures.count() == 0)
        m_window.selectMainPage(0);
    return true;
}

void PictureCollection::clearAllPictures()
{
    m_window.clearRows();
    m_window.tilesChanged(true);
    m_estimator.removeAllJobs();
    m_pictures.clear();
    m_window.tilesChanged(false);
    m_window.refreshViews(-1);
    m_window.showPreview(-1);
    m_window.selectMainPage(0);
}

void PictureCollection::hideLoading()
{
    m_window.hideLoading();
}

void PictureCollection::requestClose()
{
    m_window.requestClose();
}

void PictureCollection::setRowsOnShow(const std::vector<int>& rows)
{
    m_sequencer.setLoadPriority(rows);
    m_estimator.setPriority(rows);
    // New wanted rows may be estimated while the others still load.
    m_estimator.wake();
}

void PictureCollection::queueCloseProgram()
{
    m_sequencer.pushFront(TaskKind::CloseProgram, -1);
    m_sequencer.startIfIdle();
}
