// The picture collection's side of the main window: each action hands over to the collection.
#include "main_dlg.h"

#include "ui/collection_host.h"

void CMainDlg::initCollection()
{
    m_collection = std::make_unique<CollectionHost>(*this);
}

void CMainDlg::addFiles()
{
    m_collection->collection().addFiles();
}

bool CMainDlg::addFolder(const QString& folder)
{
    return m_collection->collection().addFolder(folder);
}

void CMainDlg::clearRequest()
{
    m_collection->collection().requestClear();
}

void CMainDlg::startBatch()
{
    m_collection->collection().startBatch();
}

void CMainDlg::onLevelChanged(int level)
{
    m_collection->collection().setLevel(level);
}

bool CMainDlg::hasPendingTasks() const
{
    return m_collection && !m_collection->collection().sequencer().isEmpty();
}

void CMainDlg::queueCloseProgram()
{
    m_collection->collection().queueCloseProgram();
}

void CMainDlg::deletePreviewFiles()
{
    m_collection->collection().pictures().clear();
}

void CMainDlg::layoutListHeader()
{
    if (m_collection)
        m_collection->views().layoutListHeader();
}

PictureCollection& CMainDlg::collection()
{
    return m_collection->collection();
}
