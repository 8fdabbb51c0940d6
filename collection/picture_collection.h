#pragma once

#include "collection/collection_events.h"
#include "collection/collection_prompts.h"
#include "collection/compared_preview.h"
#include "collection/details_loader.h"
#include "collection/picture_order.h"
#include "collection/picture_store.h"
#include "collection/pre_zip_manager.h"
#include "collection/worker_threads.h"
#include "core/file_kind.h"
#include "engine/batch_runner.h"
#include "engine/memory_budget.h"

#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <vector>

/// What pressing run led to.
enum class BatchStart
{
    Started,     ///< a run started
    AllDone,     ///< every picture was written with these settings already; nothing to do
    NothingToRun ///< no picture to run (none listed, all left out, or a run is on)
};

/// The pictures of the main window and the background work on them: adding and removing, loading
/// details, the batch run and the size estimation. It owns the level, the output options and the
/// running state, and tells what happens through events(). Lives on the window thread; its
/// destructor stops and waits for every worker it started.
class PictureCollection
{
public:
    /// prompts must outlive this object. Up to jobs pictures are loaded, and as many estimated, at
    /// once.
    explicit PictureCollection(CollectionPrompts& prompts, int jobs = defaultJobs());
    /// Runs shutdown().
    ~PictureCollection();
    /// Stops the workers and waits for them, and deletes the preview files. No event is emitted
    /// afterwards.
    void shutdown();

    PictureCollection(const PictureCollection&) = delete;
    PictureCollection& operator=(const PictureCollection&) = delete;

    CollectionEvents& events() { return m_events; }
    const PictureStore& store() const { return m_store; }
    ComparedPreview& comparedPreview() { return m_compared; }

    /// Adds one file; true when it is in the list afterwards (new or already there).
    bool addPicture(const QString& path);
    /// Runs the open-file dialog and adds the selection, prompting for unsupported files.
    void addFiles();
    /// Adds the supported files of a folder tree; true when any of them is in the list afterwards.
    bool addFolder(const QString& folder);
    /// Files and folders dropped on the window.
    void addDropped(const QStringList& paths);
    /// Remove button of a picture: asks, then removes it.
    void requestRemove(PictureId id);
    /// Removes the selected pictures after one question: the one-picture question for one, the
    /// question naming their number for several. Ids no longer listed are passed over.
    void requestRemove(const std::vector<PictureId>& ids);
    /// Clear button: asks, then clears the list.
    void requestClear();
    /// Puts the list in order by key (see sortsBefore); the batch run and everything else follow
    /// the new order. Nothing changes during a run, whose outputs are named in list order.
    void sortPictures(PictureSortKey key, bool descending);

    int level() const { return m_level; }
    /// Every estimate follows the new level; the next run uses it.
    void setLevel(int level);
    OutputOptions outputOptions() const;
    /// The estimates start over with the new options, which the next run uses. Outputs made
    /// otherwise than before make the last run's outcomes another setting's: they are forgotten.
    void setOutputOptions(const OutputOptions& options);

    CompressionGoal goal() const;
    /// Estimates, the compared result and the next run follow the goal: the level mode, a target
    /// size or a similarity. The last run's outcomes are forgotten, being another goal's.
    void setGoal(const CompressionGoal& goal);

    /// Compresses every picture at the level into outputFolder (empty: next to each source),
    /// but those an earlier run wrote with the same level, options and folder whose output is
    /// still there: a run after a stop goes on where it stopped.
    BatchStart startBatch(const QString& outputFolder);
    /// No further picture of the run starts; those under way finish.
    void stopRun();
    bool isRunning() const { return m_running; }
    /// Pictures this program made go into the next runs (included) or are left out of them
    /// again, whatever the options say of such pictures; other pictures are passed over. Nothing
    /// changes during a run.
    void includeByHand(const std::vector<PictureId>& ids, bool included);
    /// Pictures load or are estimated.
    bool isWorking() const;

    /// The pictures a person looks at: the selected one first, then those on show. Their details
    /// and estimates come before the others', and their files are looked at now and every few
    /// seconds: one changed or replaced since it was read is read again.
    void setWantedPictures(const std::vector<PictureId>& ids);

private:
    /// addPicture for a path whose kind is already known; the picture's id (new or already
    /// listed), or 0.
    PictureId addPicture(const QString& path, FileKind kind, const std::string& addedFolder = {});
    void onDetailsRead();
    void onRunEnded();
    /// Reads again the pictures among ids whose files changed since they were read.
    void checkSources(const std::vector<PictureId>& ids);
    /// Runs on the batch worker.
    void runBatchLoop(const std::vector<PictureId>& ids, const BatchOptions& options, int level);

    CollectionPrompts& m_prompts;
    // Lives on the window thread, so its signals reach the window's objects queued.
    CollectionEvents m_events;
    std::atomic<bool> m_running = false;
    std::atomic<bool> m_stopRequested = false;
    // Pictures of the run started and reported so far; their difference is under way.
    std::atomic<int> m_runStarted = 0;
    std::atomic<int> m_runReported = 0;
    int m_level = CPreZipManager::initialLevel;
    // Declared before what its threads use; shutdown() joins them before anything goes.
    WorkerThreads m_workers;
    // Shared by every picture worked on at once, in the batch and in the estimation.
    MemoryBudget m_memoryBudget{defaultMemoryBudget()};
    PictureStore m_store;
    DetailsLoader m_loader;
    CPreZipManager m_estimator;
    // After the estimation, which it holds back while it makes the picture on show.
    ComparedPreview m_compared;

    std::vector<PictureId> m_wanted;
    // Looks at the wanted pictures' files: a stat of the few on show costs nothing, where watching
    // thousands of files would take as many of the system's watches and miss network folders.
    QTimer m_sourceCheck;

    // The first picture of one add (files, folder tree or drop), told once the add has ended.
    int m_addDepth = 0;
    PictureId m_firstAdded = 0;
};
