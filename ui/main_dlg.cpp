/*
 * Builds the main window from two layouts, sends button clicks to actions by object name, and
 * covers the window with a dimming layer and a progress display while work runs. The constructor
 * sets up the widgets, OnInit then adds the progress display and the picture collection, and the
 * window is shown after that. Closing during a run is refused at first: closeEvent stops the run
 * and notes the wish, and the end of the run closes the window again. That second close saves the
 * placement and shuts the collection down.
 */
#include "main_dlg.h"

#include "dim_overlay.h"
#include "focus_ring.h"
#include "loading_dlg.h"
#include "main_menus.h"
#include "output_folder.h"
#include "skin_style.h"
#include "ui/collection_host.h"
#include "user_prompts.h"
#include "window_drag.h"
#include "window_memory.h"

#include "collection/picture_collection.h"
#include "core/app_folders.h"
#include "ui/display_language.h"
#include "ui/preview_pane_sizer.h"

#include "ui_mainwnd.h"
#include "ui_page_format.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSizeGrip>
#include <QStyle>

// Null prompts are replaced by the real dialogs here, so m_prompts can be dereferenced without a
// check, as the output choice and the menus are handed a reference to it below.
CMainDlg::CMainDlg(std::unique_ptr<UserPrompts> prompts, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_ui(std::make_unique<Ui::MainWnd>()),
      m_page(std::make_unique<Ui::PageFormat>()),
      m_prompts(prompts ? std::move(prompts) : std::make_unique<DialogPrompts>())
{
    m_ui->setupUi(this);
    auto* page = new QWidget(m_ui->page_pictures);
    m_page->setupUi(page);
    m_ui->picturesLayout->addWidget(page);
    new PreviewPaneSizer(
        {page, m_page->page_right, m_page->preview_box, m_page->bg1_preview, m_page->settings_box},
        this);

    const QString title = localizedUiString("title");
    setWindowTitle(title);
    setWindowIcon(QIcon(QStringLiteral(":/images/logo.svg")));
    m_ui->title_text->setText(title);
    // The add picture carries its caption, so the style sheet picks it by language.
    m_ui->btn_addFile1->setProperty("lang", UiTranslations::current());
    // Qt does not re-evaluate property selectors when a dynamic property changes; unpolishing and
    // polishing again makes the style sheet see the new "lang" value.
    m_ui->btn_addFile1->style()->unpolish(m_ui->btn_addFile1);
    m_ui->btn_addFile1->style()->polish(m_ui->btn_addFile1);
    // On a first start no placement is stored, so restorePlacement centres the window at this
    // size.
    resize(1020, 670);

    auto* drag = new WindowDrag(m_ui->caption);
    connect(drag, &WindowDrag::doubleClicked, this,
            [this] { isMaximized() ? showNormal() : showMaximized(); });

    m_outputChoice = new OutputFolderChoice(*m_ui, *m_prompts, this);
    // Closing the customer-service dialog also lifts the dimming.
    m_menus = new MainMenus(*m_prompts, this, [this] { collapseOverlay(); });
    connect(m_menus, &MainMenus::updateAccepted, this, &CMainDlg::onUpdateAccepted);
    connect(m_menus, &MainMenus::settingsRequested, this,
            [this] { m_collection->editSettings(this, *m_prompts); });
    connect(m_page->sb_quarlity, &QSlider::valueChanged, this, &CMainDlg::onSliderMoved);

    // Only the layouts' own buttons take part in the event table; the progress display, built
    // later, has a `btn_close` of its own.
    buildEventTable();
    // The name is read at the click, not now. A button whose name is not in the event table is
    // connected too, but its click does nothing.
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        connect(button, &QAbstractButton::clicked, this,
                [this, button] { onCommand(button->objectName()); });
    }

    m_sizeGrip = new QSizeGrip(this);
    m_sizeGrip->resize(16, 16);
    m_overlay = new DimOverlay(this);
    setKeyboardOrder();
    new FocusRing(this);
}

void CMainDlg::setKeyboardOrder()
{
    // The work from top to bottom, left to right: adding, the pictures, the goal, where results
    // go and the start; the window's own buttons last, so they never stand in the way.
    const QList<QWidget*> order = {
        m_ui->btn_addFile,      m_ui->btn_addFolder,    m_ui->btn_empty,
        m_ui->btn_addFile1,     m_page->btn_tab_change, m_page->tv_thumb,
        m_page->lv_test1,       m_page->cb_goal_mode,   m_page->sb_quarlity,
        m_page->sb_max_size,    m_page->sb_similarity,  m_ui->original_folder,
        m_ui->custom_folder,    m_ui->edit_outpath,     m_ui->btn_selectFolder,
        m_ui->win_selectFolder, m_ui->btn_start,        m_ui->btn_conslution,
        m_ui->btn_menu,         m_ui->btn_min,          m_ui->btn_max,
        m_ui->btn_restore,      m_ui->btn_close};
    // Each step links a control to the one before it, hence the start at 1: the first link is
    // btn_addFile to btn_addFolder, and the 23 controls need 22 links. A new control belongs at
    // its reading position in the list.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Defined here because the header only forward-declares the layout classes and CollectionHost, and
// unique_ptr needs their complete types to delete them.
CMainDlg::~CMainDlg() = default;

void CMainDlg::buildEventTable()
{
    // Clicks are matched by the sender's name in this order; the first match handles them.
    m_clickTable = {
        {QStringLiteral("btn_close"), [this] { OnClose(); }},
        {QStringLiteral("btn_min"), [this] { showMinimized(); }},
        {QStringLiteral("btn_max"), [this] { showMaximized(); }},
        {QStringLiteral("btn_restore"), [this] { showNormal(); }},
        {QStringLiteral("btn_addFile"), [this] { addFiles(); }},
        {QStringLiteral("btn_addFolder"), [this] { onAddFolderClicked(); }},
        {QStringLiteral("btn_empty"), [this] { clearRequest(); }},
        {QStringLiteral("btn_selectFolder"), [this] { m_outputChoice->onSelectFolderClicked(); }},
        {QStringLiteral("win_selectFolder"), [this] { m_outputChoice->onOpenFolderClicked(); }},
        {QStringLiteral("btn_start"), [this] { startBatch(); }},
        {QStringLiteral("btn_menu"), [this] { m_menus->popupMainMenu(); }},
        {QStringLiteral("original_folder"), [this] { m_outputChoice->onOriginalClicked(); }},
        {QStringLiteral("custom_folder"), [this] { m_outputChoice->onCustomClicked(); }},
        {QStringLiteral("btn_tab_change"), [this] { onTabChangeClicked(); }},
        {QStringLiteral("btn_addFile1"), [this] { addFiles(); }},
        {QStringLiteral("btn_conslution"), [this] { m_menus->popupServiceMenu(); }},
    };
}

// Compares whole names, so btn_addFile does not catch btn_addFile1. Renaming a button in a layout
// without changing the table leaves it without an action.
void CMainDlg::onCommand(const QString& name)
{
    for (const auto& [controlName, action] : m_clickTable) {
        if (controlName == name) {
            action();
            return;
        }
    }
}

// The progress display must exist before initCollection, which connects to its stop signal and to
// its time-left slot. m_initDone is set last, so the resize and state handlers leave the list
// header and the window buttons alone until everything is in place.
void CMainDlg::OnInit()
{
    m_loading = new LoadingDlg(this);
    m_loading->setGeometry(rect());
    m_loading->hide();
    SetWorkingDirToAppFolder();
    initCollection();
    m_outputChoice->restore();
    restorePlacement();
    m_initDone = true;
}

void CMainDlg::restorePlacement()
{
    const std::optional<WindowPlacement> placement = loadWindowPlacement();
    if (!placement) {
        // The first start: centred, as nothing says where the person wants it.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // A 1020 by 670 window on an available area of 1920 by 1040 at the origin gets its top
            // left corner at (450, 185).
            QRect centred(QPoint(), size());
            centred.moveCenter(screen->availableGeometry().center());
            move(centred.topLeft());
        }
        return;
    }
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    // Only the normal geometry is applied now; the maximised state waits for showEvent.
    setGeometry(placeOnScreen(placement->normalGeometry, screens));
    m_maximizeOnShow = placement->maximized;
}

void CMainDlg::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Maximised once shown, so the platform has the normal geometry to return to.
    if (m_maximizeOnShow) {
        // Cleared before the state changes, as show events come again later and must not maximise
        // a window the user has since restored. By now OnInit has finished, so changeEvent also
        // swaps the maximise and restore buttons.
        m_maximizeOnShow = false;
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

// Stores the normal geometry even when maximised, so that restoring the window in the next session
// returns it to its former size. It has to run while the window is still visible, which is why
// closeEvent calls it before accepting.
void CMainDlg::rememberPlacement() const
{
    // A window never shown has no place of its own to keep.
    if (isVisible() && m_initDone)
        saveWindowPlacement({normalGeometry(), isMaximized()});
}

// Goes through closeEvent, which may refuse: during a run the window is still open when this
// returns.
void CMainDlg::OnClose()
{
    close();
}

void CMainDlg::closeEvent(QCloseEvent* event)
{
    // Comes before all other checks, so an accepted update neither waits for a run nor saves the
    // placement.
    if (m_endWithoutClosing) {
        event->accept();
        return;
    }
    // m_collection is null until OnInit, and collection() dereferences it, so the pointer is
    // tested first.
    if (m_collection && collection().isRunning()) {
        // The pictures under way finish, so no half-made output is left; the window closes once
        // the run has ended.
        m_closeAfterRun = true;
        // Has to precede showStopping: it resets the display's stopping flag and description,
        // which showStopping then sets again. m_closeAfterRun is set before stopRun for a similar
        // reason, as the runStopping handler reads it to choose its text.
        ShowLoading(-1, -1);
        // Said here as well: a stop pressed before does not announce itself a second time.
        m_loading->showStopping(0, true);
        collection().stopRun();
        event->ignore();
        return;
    }
    rememberPlacement();
    // Stops the background work and deletes the preview files at once, not when the window goes.
    if (m_collection)
        collection().shutdown();
    event->accept();
}

void CMainDlg::onUpdateAccepted()
{
    // The updater replaces the program: end at once, without the close procedure.
    m_endWithoutClosing = true;
    close();
}

// The overlay and the size grip come from the constructor and need no check; the progress display
// comes from OnInit and may still be null.
void CMainDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_overlay->setGeometry(rect());
    if (m_loading) {
        m_loading->setGeometry(rect());
    }
    m_sizeGrip->move(width() - m_sizeGrip->width(), height() - m_sizeGrip->height());
    if (m_initDone) {
        layoutListHeader();
    }
}

void CMainDlg::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !m_initDone) {
        return;
    }
    // Minimising a normal window matches neither branch, so its buttons stay as they were.
    if (isMaximized()) {
        m_ui->btn_restore->show();
        m_ui->btn_max->hide();
    } else if (windowState() == Qt::WindowNoState) {
        m_ui->btn_restore->hide();
        m_ui->btn_max->show();
    }
    m_sizeGrip->setVisible(!isMaximized());
}

// Both layers are resized and raised on every call, the overlay first, so that the progress
// display ends up on top of it. The closing and clearing states offer no stop button; the unknown
// and progress states do.
void CMainDlg::ShowLoading(int current, int total)
{
    m_overlay->setGeometry(rect());
    m_overlay->show();
    m_overlay->raise();

    if (current == -1) {
        m_loading->showLoadingCtronls(current, total,
                                      QCoreApplication::translate("CMainDlg", "正在关闭程序..."),
                                      false, true, false);
    } else if (current == -2) {
        m_loading->showLoadingCtronls(
            current, total, QCoreApplication::translate("CMainDlg", "正在清空列表数据..."), false,
            true, false);
    } else if (current < 0) {
        m_loading->showLoadingCtronls(current, total,
                                      QCoreApplication::translate("CMainDlg", "未知操作,请稍等..."),
                                      false, true, true);
    } else {
        // With (3, 12) the bar runs from 0 to 12 and stands at 3, and the counter reads "3/12".
        // The negative states show the animation instead, so their values never reach the bar.
        m_loading->showLoadingCtronls(
            current, total, QCoreApplication::translate("CMainDlg", "请稍候，正在努力处理中..."),
            true, false, true);
        m_loading->setCounterText(QStringLiteral("%1/%2").arg(current).arg(total));
    }

    m_loading->setGeometry(rect());
    // The dimming and the new contents are already set; a later call made once the window is back
    // shows the display.
    if (isMinimized()) {
        m_loading->hide();
        return;
    }
    m_loading->show();
    m_loading->raise();
}

// Clearing just the minimised flag turns minimised plus maximised into maximised, where showNormal
// would drop both.
void CMainDlg::HideLoading()
{
    // Back from minimised, but a maximised window stays maximised.
    if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    show();
    m_loading->hide();
    collapseOverlay();
}

void CMainDlg::collapseOverlay()
{
    m_overlay->hide();
}

// Falls back to the default folder until something has been added in this session, as m_addedFrom
// starts empty and is not loaded from anywhere here.
QString CMainDlg::addStartFolder() const
{
    return m_addedFrom.isEmpty() ? OutputFolderChoice::defaultFolder() : m_addedFrom;
}

void CMainDlg::rememberAddedFrom(const QString& folder)
{
    m_addedFrom = folder;
}

void CMainDlg::addPaths(const QStringList& paths)
{
    collection().addDropped(paths);
}

const QString& CMainDlg::outputFolder() const
{
    return m_outputChoice->outputFolder();
}

bool CMainDlg::isCustomFolder() const
{
    return m_outputChoice->isCustom();
}

void CMainDlg::onAddFolderClicked()
{
    const QString folder = m_prompts->chooseFolder(
        this, QCoreApplication::translate("CMainDlg", "请选择要添加的文件夹"), addStartFolder());
    // An empty path means no folder was chosen; both remembered folders and the current page then
    // stay unchanged.
    if (folder.isEmpty()) {
        return;
    }
    m_addedFolder = folder;
    rememberAddedFrom(folder);
    addFolder(folder);
    m_ui->tab_main->setCurrentIndex(1);
}

// The page and the button's skin change together; switching the page elsewhere without the skin
// would leave the button showing the wrong one. Any index other than 1 leads to page 1.
void CMainDlg::onTabChangeClicked()
{
    if (m_page->tab_image->currentIndex() == 1) {
        m_page->tab_image->setCurrentIndex(0);
        setSkin(m_page->btn_tab_change, QStringLiteral("_skin.btn.list"));
    } else {
        m_page->tab_image->setCurrentIndex(1);
        setSkin(m_page->btn_tab_change, QStringLiteral("_skin.btn.thumbnail"));
    }
}

void CMainDlg::onSliderMoved(int value)
{
    m_page->text_quarlity->setText(QString::number(value));
    collection().setLevel(value);
}
