#include "ui/collection_host.h"

#include "main_dlg.h"
#include "ui/output_settings.h"
#include "ui/rows_on_show.h"
#include "ui/start_page_drops.h"
#include "ui/user_prompts.h"

#include <QDialog>
#include <QStackedWidget>

CollectionHost::CollectionHost(CMainDlg& window, const PictureViewWidgets& widgets,
                               const QList<QWidget*>& dropAreas)
    : m_collection(m_views, window.isRunning()), m_views(window, widgets, m_collection.pictures())
{
    m_drops = std::make_unique<StartPageDrops>(
        dropAreas, [this, pages = widgets.mainPages](const QStringList& paths) {
            // Drops count only on the start page; once pictures are listed it is hidden.
            if (pages->currentIndex() == 0)
                m_collection.addDropped(paths);
        });
    m_rowsOnShow = std::make_unique<RowsOnShow>(
        widgets.list, widgets.tiles,
        [this](const std::vector<int>& rows) { m_collection.setRowsOnShow(rows); });
    QObject::connect(&m_views, &PictureViews::removeRequested, &m_views,
                     [this](int index) { m_collection.requestRemove(index); });
    m_views.attachComparedPreview(m_collection.comparedPreview());
    m_collection.setOutputOptions(loadOutputOptions());
}

void CollectionHost::editSettings(QWidget* parent, UserPrompts& prompts)
{
    OutputOptions options = m_collection.estimator().outputOptions();
    if (prompts.settings(parent, options) != QDialog::Accepted)
        return;
    saveOutputOptions(options);
    m_collection.setOutputOptions(options);
}

CollectionHost::~CollectionHost()
{
    m_drops.reset();
    m_rowsOnShow.reset();
    m_collection.shutdown();
}
