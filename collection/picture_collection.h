#pragma once

#include "collection/collection_window.h"
#include "collection/compared_preview.h"
#include "collection/img_evt_manager.h"
#include "collection/picture_list.h"
#include "collection/pre_zip_manager.h"
#include "collection/window_messages.h"
#include "collection/window_notifier.h"
#include "collection/worker_threads.h"
#include "core/file_kind.h"
#include "core/folder_tree.h"
#include "engine/batch_runner.h"
#include "engine/memory_budget.h"
#include "engine/picture_step.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <mutex>

/// The pictures of the main window and the background work on them: adding and removing, loading
/// details, the batch run, the size estimation and the worker-to-window notifications.
/// Lives on the window thread; its destructor stops and waits for every worker it started.
class PictureCollection : private SequencerHost
{
public:
    /// isRunning is the window's batch flag, which the progress and prompt dialogs clear to stop a
    /// run; it must outlive this object. The window is only stored here, not used yet. Up to jobs
    /// pictures are loaded, and as many estimated, at once.
    PictureCollection(CollectionWindow& window, std::atomic<bool>& isRunning,
                      int jobs = defaultJobs());
    /// Runs shutdown().
    ~PictureCollection() override;
    /// Stops delivering notifications, stops the workers and waits for them, and deletes the
    /// preview files. Nothing reaches the window afterwards.
    void shutdown();

    PictureCollection(const PictureCollection&) = delete;
    PictureCollection& operator=(const PictureCollection&) = delete;

    PictureList& pictures() { return m_pictures; }
    CPreZipManager& estimator() { return m_estimator; }
    ComparedPreview& comparedPreview() { return m_compared; }
    CImgEvtManager& sequencer() { return m_sequencer; }

    /// Adds one file; true when it is in the list afterwards (new or already there).
    bool addPicture(const QString& path);
    /// Runs the open-file dialog and adds the selection, prompting for unsupported files.
    void addFiles();
    /// Adds the supported files of a folder tree; true when any of them is in the list afterwards.
    bool addFolder(const QString& folder);
    /// Files and folders dropped on the start page.
    void addDropped(const QStringList& paths);
    /// Remove button of picture i: asks, then queues the removal.
    void requestRemove(int index);
    /// Clear button: asks, then clears before anything else queued.
    void requestClear();
    /// Start button: compresses every picture at the requested level into the requested folder.
    void startBatch(const BatchRequest& request);
    /// Slider moved: every row shows "计算中..." until the new level's estimate arrives.
    void setLevel(int level);
    /// The rows a person looks at, by list index: the selected one first, then those on show.
    /// Their details and estimates come before the others'.
    void setRowsOnShow(const std::vector<int>& rows);
    /// Settings changed: the estimates start over with the new options, which the next run uses.
    void setOutputOptions(const OutputOptions& options);
    /// Close requested while tasks are pending: clears and asks the window to close again once
    /// the running task has ended.
    void queueCloseProgram();

private:
    // SequencerHost
    bool isPictureLoaded(int index) override;
    void startLoadWorker(int index) override;
    void startBatchWorker() override;
    bool removePictureAt(int index) override;
    void clearAllPictures() override;
    void hideLoading() override;
    void requestClose() override;

    void handleNotification(WindowMessage message, std::int64_t wParam, std::int64_t lParam);
    void onPictureLoaded(int index);
    void onSizeResult(int index, std::uint32_t size);
    void onSizeFailed(int index);
    void onPictureFailed(int index);
    void onRunProgress(int index);
    void onTaskDone(int endCode, int argument);
    void onEstimateReady(std::uint64_t id, std::int64_t passAndSize);
    void startIfIdle();

    /// addPicture for a path whose kind is already known.
    bool addPicture(const QString& path, FileKind kind);
    /// Brings the views up to the pictures added while they were held back.
    void refreshDeferredViews();

    void loadWorker(int index);
    /// Compresses every picture in list order of reports, several at once; runs on its worker.
    void runBatchLoop();
    /// The run could not make picture `index`'s output: keeps the failure for the report at the
    /// end and tells the window. Batch worker.
    void reportPictureFailed(int index, const std::string& error);

    CollectionWindow& m_window;
    std::atomic<bool>& m_isRunning;
    // Declared first so that it is destroyed last: nothing a worker uses may go before it.
    WorkerThreads m_workers;
    // Shared by every picture worked on at once, in the batch and in the estimation.
    MemoryBudget m_memoryBudget{defaultMemoryBudget()};
    PictureList m_pictures;
    WindowNotifier m_notifier;
    CPreZipManager m_estimator;
    // After the estimation, which it holds back while it makes the picture on show.
    ComparedPreview m_compared;
    CImgEvtManager m_sequencer;
    // Taken on the window thread when a run starts, read by its worker.
    BatchOptions m_batchOptions;
    // Written by the batch worker, read by the window thread when the run has ended.
    std::mutex m_lastFolderMutex;
    std::string m_lastFolder;
    // The failures of the run so far, in list order; the worker adds one before it sends
    // WM_PICTURE_FAILED for it. Guarded by m_lastFolderMutex.
    std::vector<BatchFailure> m_batchFailures;
    int m_batchCount = 0;

    // While a folder tree is added, the views are refreshed once per folder prompt and at the
    // end rather than once per picture: with thousands of pictures that is most of the cost.
    int m_folderDepth = 0;
    int m_deferredIndex = -1;
    // The folders entered while one folder tree is added.
    FolderTreeVisit m_folderVisit;
};
