#include "collection/picture_collection.h"

#include "collection/collection_window.h"
#include "collection/picture_loader.h"
#include "collection/qt_text.h"
#include "core/app_folders.h"
#include "engine/picture_step.h"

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
    m_batchOutputFolder = m_batchCustomFolder ? toUtf8(m_window.outputFolder()) : std::string();
    m_sequencer.pushFront(TaskKind::RunBatch, -1);
    startIfIdle();
}

void PictureCollection::startBatchWorker()
{
    m_pool.start([this] {
        SetWorkingDirToAppFolder();
        runBatchLoop();
        m_notifier.send(WM_TASK_DONE, 0, TaskEndBatch);
    });
}

void PictureCollection::runBatchLoop()
{
    std::string lastFolder;
    for (int i = 0; i < m_pictures.count(); ++i) {
        const PictureItem item = m_pictures.itemAt(i);
        const std::string folder = batchOutputFolder(item, m_batchOutputFolder);
        lastFolder = folder;
        if (!m_isRunning) {
            m_notifier.send(WM_RUN_PROGRESS, i, 0);
            break;
        }
        compressPictureAt(i, folder);
        if (m_notifier.isClosed())
            break;
    }
    std::lock_guard lock(m_lastFolderMutex);
    m_lastFolder = lastFolder;
}

void PictureCollection::compressPictureAt(int index, const std::string& outputFolder)
{
    PictureEntry entry = m_pictures.at(index);
    if (!entry.item.isLoaded) {
        loadPictureDetails(entry);
        m_pictures.replace(index, entry);
        m_notifier.send(WM_PICTURE_LOADED, index, 0);
    }
    const PictureStepResult result = compressPicture(entry.item, outputFolder, m_batchSettings);
    if (result.ok())
        m_notifier.send(WM_SIZE_RESULT, index, result.finalSize);
    m_notifier.send(WM_RUN_PROGRESS, index, 0);
}
