#include "ui/collection_host.h"

#include "main_dlg.h"
#include "ui/rows_on_show.h"
#include "ui/start_page_drops.h"
#include "ui_page_format.h"
#include "ui_mainwnd.h"

CollectionHost::CollectionHost(CMainDlg& window)
    : m_collection(m_views, window.isRunning()), m_views(window, m_collection.pictures())
{
    Ui::MainWnd& ui = window.mainUi();
    m_drops = std::make_unique<StartPageDrops>(
        QList<QWidget*>{ui.imgcanvas_target1, ui.imgcanvas_target2, ui.imgcanvas_target3,
                        ui.imgcanvas_target4, ui.btn_addFile1},
        [this, &window](const QStringList& paths) {
            // Drops count only on the start page; once pictures are listed it is hidden.
            if (window.mainUi().tab_main->currentIndex() == 0)
                m_collection.addDropped(paths);
        });
    m_rowsOnShow = std::make_unique<RowsOnShow>(
        window.pageUi().lv_test1, window.pageUi().tv_thumb,
        [this](const std::vector<int>& rows) { m_collection.setRowsOnShow(rows); });
    QObject::connect(&m_views, &PictureViews::removeRequested, &m_views,
                     [this](int index) { m_collection.requestRemove(index); });
}

CollectionHost::~CollectionHost()
{
    m_drops.reset();
    m_rowsOnShow.reset();
    m_collection.shutdown();
}
