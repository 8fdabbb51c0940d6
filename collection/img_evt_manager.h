#pragma once

#include <utility>
#include <vector>

/// The kinds of work the sequencer runs, numbered as the window's task protocol numbers them.
enum class TaskKind : int
{
    LoadPicture = 0,
    RemovePicture = 1,
    ClearPictures = 2,
    RunBatch = 3,
    CloseProgram = 4,
};

/// What the sequencer needs from its owner to run the bodies of its tasks (window thread).
class SequencerHost
{
public:
    virtual ~SequencerHost() = default;
    virtual bool isPictureLoaded(int index) = 0;
    /// Starts the loading worker; it ends with WM_TASK_DONE (code 0).
    virtual void startLoadWorker(int index) = 0;
    /// Starts the batch worker; it ends with WM_TASK_DONE (code 2).
    virtual void startBatchWorker() = 0;
    /// False when index names no picture (nothing was removed).
    virtual bool removePictureAt(int index) = 0;
    virtual void clearAllPictures() = 0;
    virtual void hideLoading() = 0;
    /// Asks the window to close again, later, from its event loop.
    virtual void requestClose() = 0;
};

/// The work sequencer: runs its tasks in queue order, on the window thread or on a worker, and
/// learns of a task's end through WM_TASK_DONE. Loads at the head of the queue run up to maxLoads
/// at once, the pictures named by setLoadPriority() first; every other task runs alone, once the
/// loads in flight have ended, so removal, clearing and the batch never see a picture index move
/// under a worker. Window thread only; the queue needs no lock.
class CImgEvtManager
{
public:
    using Task = std::pair<TaskKind, int>;

    explicit CImgEvtManager(SequencerHost& host, int maxLoads = 1)
        : m_host(host), m_maxLoads(maxLoads < 1 ? 1 : maxLoads)
    {
    }

    void pushBack(TaskKind kind, int argument);
    /// Puts a task before the queued ones, so it runs as soon as the running task has ended.
    void pushFront(TaskKind kind, int argument);
    /// Starts the first task unless one is running.
    void processNext();
    /// Starts the first task when the queue holds tasks and none is running.
    void startIfIdle();
    /// Handles WM_TASK_DONE: takes the finished task out and starts the next. A load names its
    /// picture index as argument.
    void onTaskDone(int endCode, int argument = 0);
    /// Pictures whose queued loads start before the others, most wanted first (the selected row,
    /// then the rows on show); the rest load in queue order.
    void setLoadPriority(std::vector<int> indices);

    /// A task is running: loads, or one other task.
    bool isBusy() const { return m_isBusy || !m_loading.empty(); }
    /// A task was put at the front while others ran; cleared when a finished task is taken out.
    bool frontInserted() const { return m_frontInserted; }
    bool isEmpty() const { return m_queue.empty(); }
    const std::vector<Task>& queue() const { return m_queue; }
    /// Loads are running or next in the queue.
    bool loadsUnderWay() const
    {
        return !m_loading.empty() ||
               (!m_queue.empty() && m_queue.front().first == TaskKind::LoadPicture);
    }
    /// Pictures whose loads are in flight.
    const std::vector<int>& loading() const { return m_loading; }

private:
    /// Starts one task if the rules allow; false when nothing more can start now.
    bool startOne();
    void startFirst();
    /// Position in the queue of the load to start next, or -1.
    int nextLoad() const;
    void startLoad(std::size_t position);
    bool isLoading(int index) const;
    void finishTask(int endCode);
    void finishLoad(int index);
    /// Queued loads follow their pictures when an earlier picture is removed.
    void pictureRemoved(int index);
    void dropQueue();

    SequencerHost& m_host;
    const std::size_t m_maxLoads;
    std::vector<Task> m_queue;
    // Pictures being loaded; their tasks stay queued until they end.
    std::vector<int> m_loading;
    std::vector<int> m_loadPriority;
    bool m_isBusy = false;
    bool m_frontInserted = false;
    // Position of the running task in the queue: tasks put at the front while it runs sit before
    // it.
    std::size_t m_runningIndex = 0;
    bool m_starting = false;
};
