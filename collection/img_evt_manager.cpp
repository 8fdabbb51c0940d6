#include "collection/img_evt_manager.h"

#include "collection/window_messages.h"

void CImgEvtManager::pushBack(TaskKind kind, int argument)
{
    m_queue.emplace_back(kind, argument);
}

void CImgEvtManager::pushFront(TaskKind kind, int argument)
{
    m_queue.emplace(m_queue.begin(), kind, argument);
    if (m_isBusy)
        ++m_runningIndex;
}

void CImgEvtManager::startIfIdle()
{
    if (!m_queue.empty() && !m_isBusy)
        processNext();
}

void CImgEvtManager::processNext()
{
    // Tasks that end on this thread are finished here in a loop rather than by recursion, so a
    // long run of already-loaded pictures cannot exhaust the stack.
    if (m_starting)
        return;
    m_starting = true;
    while (!m_isBusy && !m_queue.empty())
        startFirst();
    m_starting = false;
}

void CImgEvtManager::startFirst()
{
    const auto [kind, argument] = m_queue.front();
    m_isBusy = true;
    m_runningIndex = 0;
    switch (kind) {
    case TaskKind::LoadPicture:
        if (m_host.isPictureLoaded(argument)) {
            finishTask(TaskEndOrdinary);
            return;
        }
        m_host.startLoadWorker(argument);
        return;
    case TaskKind::RemovePicture:
        m_host.removePictureAt(argument);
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

void CImgEvtManager::onTaskDone(int endCode)
{
    finishTask(endCode);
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

void CImgEvtManager::dropQueue()
{
    m_queue = {};
    m_runningIndex = 0;
}
