#include "ui/collection_host.h"

#include "main_dlg.h"
#include "ui/output_settings.h"
#include "ui/settings_dlg.h"
#include "ui/start_page_drops.h"
#include "ui_mainwnd.h"

#include <QPointer>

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
    QObject::connect(&m_views, &PictureViews::removeRequested, &m_views,
                     [this](int index) { m_collection.requestRemove(index); });
    m_collection.setOutputOptions(loadOutputOptions());
}

void CollectionHost::editOutputOptions(QWidget* parent)
{
    // Held by a guard: the window may go away while the dialog runs its own event loop.
    QPointer<SettingsDlg> dialog = new SettingsDlg(m_collection.estimator().outputOptions(), parent);
    const int result = dialog->exec();
    if (!dialog)
        return;
    const OutputOptions options = dialog->options();
    delete dialog;
    if (result != QDialog::Accepted)
        return;
    saveOutputOptions(options);
    m_collection.setOutputOptions(options);
}

CollectionHost::~CollectionHost()
{
    m_drops.reset();
    m_collection.shutdown();
}
