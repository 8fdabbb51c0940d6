// The picture collection's side of the main window: each action hands over to the collection.
#include "main_dlg.h"

#include "ui/collection_host.h"
#include "ui_mainwnd.h"
#include "ui_page_format.h"

void CMainDlg::initCollection()
{
    const PictureViewWidgets widgets{
        m_page->lv_test1,    m_page->tv_thumb,
        m_page->text_imgNum, m_page->bg1_preview,
        m_page->img_preview, m_page->text_pre_loading,
        m_page->header_lv,   {m_page->header_size, m_page->header_orig, m_page->header_zip},
        m_ui->tab_main};
    m_collection = std::make_unique<CollectionHost>(
        *this, widgets,
        QList<QWidget*>{m_ui->imgcanvas_target1, m_ui->imgcanvas_target2, m_ui->imgcanvas_target3,
                        m_ui->imgcanvas_target4, m_ui->btn_addFile1});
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
    BatchRequest request;
    request.level = levelText().toInt();
    if (isCustomFolder())
        request.outputFolder = outputFolder();
    m_collection->collection().startBatch(request);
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
