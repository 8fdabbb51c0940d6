#include "collection/img_evt_manager.h"

#include "collection/window_messages.h"

#include <algorithm>

void CImgEvtManager::pushBack(TaskKind kind, int argument)
{
    m_queue.emplace_back(kind, argument);
}

void CImgEvtManager::pushFront(TaskKind kind, int argument)
{
    m_queue.emplace(m_queue.begin(), kind, argument);
    if (isBusy())
        m_frontInserted = true;
    if (m_isBusy)
        ++m_runningIndex;
}

void CImgEvtManager::startIfIdle()
{
    if (!m_queue.empty())
        processNext();
}

void CImgEvtManager::setLoadPriority(std::vector<int> indices)
{
    m_loadPriority = std::move(indices);
}

void CImgEvtManager::processNext()
{
    // Tasks that end on this thread are finished here in a loop rather than by recursion, so a
    // long run of already-loaded pictures cannot exhaust the stack.
    if (m_starting)
        return;
    m_starting = true;
    while (startOne()) {
    }
    m_starting = false;
}

bool CImgEvtManager::startOne()
{
    if (m_isBusy || m_queue.empty())
        return false;
    if (m_queue.front().first != TaskKind::LoadPicture) {
        // Every other task works on the list as a whole: it waits for the loads in flight.
        if (!m_loading.empty())
            return false;
        startFirst();
        return true;
    }
    if (m_loading.size() >= m_maxLoads)
        return false;
    const int position = nextLoad();
    if (position < 0)
        return false;
    startLoad(static_cast<std::size_t>(position));
    return true;
}

bool CImgEvtManager::isLoading(int index) const
{
    return std::find(m_loading.begin(), m_loading.end(), index) != m_loading.end();
}

int CImgEvtManager::nextLoad() const
{
    // Only loads before the first other task may start: that task waits for them, and the ones
    // after it were queued for the list as it will be once it has run.
    const auto runEnd = std::find_if(m_queue.begin(), m_queue.end(), [](const Task& task) {
        return task.first != TaskKind::LoadPicture;
    });
    for (const int wanted : m_loadPriority) {
        if (isLoading(wanted))
            continue;
        const auto found = std::find(m_queue.begin(), runEnd, Task{TaskKind::LoadPicture, wanted});
        if (found != runEnd)
            return static_cast<int>(found - m_queue.begin());
    }
    // The loads in flight are the only ones to skip, so this looks at few tasks.
    for (auto it = m_queue.begin(); it != runEnd; ++it) {
        if (!isLoading(it->second))
            return static_cast<int>(it - m_queue.begin());
    }
    return -1;
}

void CImgEvtManager::startLoad(std::size_t position)
{
    const int index = m_queue[position].second;
    if (m_host.isPictureLoaded(index)) {
        m_queue.erase(m_queue.begin() + static_cast<std::ptrdiff_t>(position));
        return;
    }
    m_loading.push_back(index);
    m_host.startLoadWorker(index);
}

void CImgEvtManager::startFirst()
{
    const auto [kind, argument] = m_queue.front();
    m_isBusy = true;
    m_runningIndex = 0;
    switch (kind) {
    case TaskKind::LoadPicture:
        // Loads start through startLoad(); never the only task running.
        m_isBusy = false;
        return;
    case TaskKind::RemovePicture:
        if (m_host.removePictureAt(argument))
            pictureRemoved(argument);
        finishTask(TaskEndOrdinary);
        return;
    case TaskKind::ClearPictures:
        m_host.clearAllPictures();
        dropQueue();
        finishTask(TaskEndCleared); // hides the progress dialog
        return;
    case TaskKind::RunBatch:
        m_host.startBatchWorker();
        return;
    case TaskKind::CloseProgram:
        m_host.clearAllPictures();
        dropQueue();
        // Stays busy: nothing runs after the program was told to close.
        m_host.requestClose();
        return;
    }
}

void CImgEvtManager::onTaskDone(int endCode, int argument)
{
    if (m_isBusy)
        finishTask(endCode);
    else if (isLoading(argument))
        finishLoad(argument);
    m_frontInserted = false;
    startIfIdle();
}

void CImgEvtManager::finishTask(int endCode)
{
    if (endCode == TaskEndBatch || endCode == TaskEndCleared)
        m_host.hideLoading();
    m_isBusy = false;
    if (m_runningIndex < m_queue.size())
        m_queue.erase(m_queue.begin() + static_cast<std::ptrdiff_t>(m_runningIndex));
    m_runningIndex = 0;
}

void CImgEvtManager::finishLoad(int index)
{
    std::erase(m_loading, index);
    const auto task = std::find(m_queue.begin(), m_queue.end(), Task{TaskKind::LoadPicture, index});
    if (task != m_queue.end())
        m_queue.erase(task);
}

void CImgEvtManager::pictureRemoved(int index)
{
    std::erase_if(m_queue, [index](const Task& task) {
        return task.first == TaskKind::LoadPicture && task.second == index;
    });
    for (Task& task : m_queue) {
        if (task.first == TaskKind::LoadPicture && task.second > index)
            --task.second;
    }
    std::erase(m_loadPriority, index);
    for (int& wanted : m_loadPriority) {
        if (wanted > index)
            --wanted;
    }
}

void CImgEvtManager::dropQueue()
{
    m_queue = {};
    m_runningIndex = 0;
}
