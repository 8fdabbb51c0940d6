// The picture collection's side of the main window: each action hands over to the collection,
// and its runs are shown as they go.
#include "main_dlg.h"

#include "loading_dlg.h"
#include "ui/batch_failure_texts.h"
#include "ui/collection_host.h"
#include "ui/goal_mode_choice.h"
#include "ui/run_time_left.h"
#include "ui_mainwnd.h"
#include "ui_page_format.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>
#include <QUrl>

#include <utility>

// Creates the collection and wires its run signals to the progress display: started and progress
// refresh it, stopping changes its text, ended takes it down. In the other direction, the
// display's stop button asks the collection to stop. m_loading must already exist.
void CMainDlg::initCollection()
{
    const PictureViewWidgets widgets{
        m_page->lv_test1,
        m_page->tv_thumb,
        m_page->text_imgNum,
        m_page->bg1_preview,
        m_page->img_preview,
        m_page->text_pre_loading,
        m_page->header_lv,
        {m_page->header_size, m_page->header_orig, m_page->header_zip},
        {m_page->header_name, m_page->header_size, m_page->header_orig, m_page->header_zip},
        m_ui->tab_main};
    // The two callbacks let the collection share the window's add folder: it asks where a chooser
    // should open and reports where pictures came from.
    CollectionWindow window{*this, *m_prompts, [this] { return addStartFolder(); },
                            [this](const QString& folder) { rememberAddedFrom(folder); }};
    m_collection = std::make_unique<CollectionHost>(
        std::move(window), widgets,
        QList<QWidget*>{m_ui->imgcanvas_target1, m_ui->imgcanvas_target2, m_ui->imgcanvas_target3,
                        m_ui->imgcanvas_target4, m_ui->btn_addFile1});

    // Comes after the host is made, since collection() dereferences it; the same holds for
    // everything below that uses the collection.
    new GoalModeChoice(*m_page, collection(), this);

    const CollectionEvents* events = &collection().events();
    connect(events, &CollectionEvents::runStarted, this,
            [this](int total) { ShowLoading(0, total); });
    // A picture finishing after a stop still reports progress. ShowLoading would then reset the
    // stopping flag and bring the stop button back, so such reports are dropped.
    connect(events, &CollectionEvents::runProgress, this, [this](int done, int total) {
        // Once stopping, the display tells what is being waited for instead.
        if (!m_loading->isStopping())
            ShowLoading(done, total);
    });
    // m_closeAfterRun is read when the signal arrives, not when connecting, so a close requested
    // during the run changes the text.
    connect(events, &CollectionEvents::runStopping, this,
            [this](int inProgress) { m_loading->showStopping(inProgress, m_closeAfterRun); });
    connect(events, &CollectionEvents::runEnded, this, &CMainDlg::onRunEnded);
    connect(m_loading, &LoadingDlg::stopRequested, this, [this] { collection().stopRun(); });
    auto* timeLeft = new RunTimeLeft(collection(), this);
    connect(timeLeft, &RunTimeLeft::changed, m_loading, &LoadingDlg::setTimeLeft);
    addShortcuts();
}

// The helper takes a member function pointer, so each action has to be a CMainDlg method without
// parameters. Delete and SelectAll are Qt's standard keys, which follow the platform's own
// bindings.
void CMainDlg::addShortcuts()
{
    const auto add = [this](const QKeySequence& keys, void (CMainDlg::*action)()) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this, action] {
            // The progress display covers the window: its keys are as out of reach as its buttons.
            if (!m_loading->isVisible())
                (this->*action)();
        });
    };
    add(QKeySequence::Delete, &CMainDlg::removeSelected);
    add(QKeySequence(Qt::CTRL | Qt::Key_O), &CMainDlg::addFiles);
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), &CMainDlg::onAddFolderClicked);
    add(QKeySequence::SelectAll, &CMainDlg::selectAll);
}

void CMainDlg::removeSelected()
{
    const std::vector<PictureId> ids = m_collection->views().selectedPictures();
    // With nothing selected, Delete does nothing and no removal is requested.
    if (!ids.empty())
        collection().requestRemove(ids);
}

void CMainDlg::selectAll()
{
    m_collection->views().selectAll();
}

// The display is taken down first, which also brings a minimised window back. If a close was
// waiting, it is carried out now and the account of the run is not shown.
void CMainDlg::onRunEnded(const RunAccount& account)
{
    HideLoading();
    if (m_closeAfterRun) {
        close();
        return;
    }
    // The folder is shown in the file manager; where none shows it, or the outputs went beside
    // pictures in several folders, the one prompt of the run's end says where they are.
    const QString folder = runOutputFolder(account);
    // The order of the tests matters: the file manager is asked only for a path that is not empty
    // and is an existing folder. If any test fails, folderShown is false and runPlaceLine is told
    // so.
    const bool folderShown = !folder.isEmpty() && QFileInfo(folder).isDir() &&
                             m_prompts->openUrl(QUrl::fromLocalFile(folder));
    const QString place = runPlaceLine(account, folderShown);
    // A run whose account and place line hold no news ends without a prompt.
    if (runEndHasNews(account, place))
        m_prompts->tip(this, runEndTexts(account, place));
}

void CMainDlg::addFiles()
{
    collection().addFiles();
}

bool CMainDlg::addFolder(const QString& folder)
{
    return collection().addFolder(folder);
}

void CMainDlg::clearRequest()
{
    collection().requestClear();
}

// Refuses an empty list with a notice before the collection is asked.
void CMainDlg::startBatch()
{
    if (collection().store().count() == 0) {
        m_prompts->tip(this, notice(QCoreApplication::translate(
                                 "CMainDlg", "列表中还没有图片，请先添加要压缩的图片。")));
        return;
    }
    // An empty path is passed while custom output is off, even if a custom folder is still
    // remembered. Only AllDone is answered with a prompt here.
    if (collection().startBatch(isCustomFolder() ? outputFolder() : QString()) ==
        BatchStart::AllDone) {
        TipTexts texts =
            notice(QCoreApplication::translate("CMainDlg", "列表中的图片都已按当前设置压缩完成。"));
        texts.note1 = QCoreApplication::translate("CMainDlg", "更改设置或输出位置后可再压缩一次。");
        m_prompts->tip(this, texts);
    }
}

void CMainDlg::layoutListHeader()
{
    // Does nothing until the host exists, so a layout call that comes too early is harmless.
    if (m_collection)
        m_collection->views().layoutListHeader();
}

// Valid only once initCollection has made the host; code that may run earlier has to test
// m_collection first, as closeEvent does.
PictureCollection& CMainDlg::collection()
{
    return m_collection->collection();
}
