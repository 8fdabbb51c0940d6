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
    virtual void removePictureAt(int index) = 0;
    virtual void clearAllPictures() = 0;
    virtual void hideLoading() = 0;
    /// Asks the window to close again, later, from its event loop.
    virtual void requestClose() = 0;
};

/// The work sequencer: runs one task at a time, on the window thread or on a worker, and learns of
/// a task's end through WM_TASK_DONE. Window thread only; the queue needs no lock.
class CImgEvtManager
{
public:
    using Task = std::pair<TaskKind, int>;

    explicit CImgEvtManager(SequencerHost& host) : m_host(host) {}

    void pushBack(TaskKind kind, int argument);
    /// Puts a task before the queued ones, so it runs as soon as the running task has ended.
    void pushFront(TaskKind kind, int argument);
    /// Starts the first task unless one is running.
    void processNext();
    /// Starts the first task when the queue holds tasks and none is running.
    void startIfIdle();
    /// Handles WM_TASK_DONE: takes the finished task out and starts the next.
    void onTaskDone(int endCode);

    bool isBusy() const { return m_isBusy; }
    bool frontInserted() const { return m_runningIndex > 0; }
    bool isEmpty() const { return m_queue.empty(); }
    const std::vector<Task>& queue() const { return m_queue; }

private:
    void startFirst();
    void finishTask(int endCode);
    void dropQueue();

    SequencerHost& m_host;
    std::vector<Task> m_queue;
    bool m_isBusy = false;
    // Position of the running task in the queue: tasks put at the front while it runs sit before it.
    std::size_t m_runningIndex = 0;
    bool m_starting = false;
};
