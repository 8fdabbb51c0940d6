#pragma once

#include "user_prompts.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CollectionHost;
class LoadingDlg;
class PictureCollection;
class MainMenus;
struct RunAccount;
class OutputFolderChoice;

namespace Ui {
class MainWnd;
class PageFormat;
} // namespace Ui

/// The main window's controller. It builds the window from its layouts, turns clicks, menu
/// choices and slider moves into calls on the picture collection, and shows the progress of its
/// runs. Chrome, menus and the output-folder choice live in their own classes; the
/// picture collection's actions are the methods of the "collection" block below, whose bodies
/// are in main_dlg_collection.cpp.
class CMainDlg : public QWidget
{
    Q_OBJECT
public:
    /// `prompts` answers every question the window asks a person; null means the real dialogs.
    explicit CMainDlg(std::unique_ptr<UserPrompts> prompts = nullptr, QWidget* parent = nullptr);
    ~CMainDlg() override;

    /// One-time initialisation, run right after construction, before the window is shown; it
    /// also places the window, so nothing moves it afterwards.
    void OnInit();
    /// The close procedure, as for the window-close request.
    void OnClose();

    /// Dims the window and shows the progress display in the state (current, total) selects:
    /// -1 closing, -2 clearing, other negatives unknown, 0 or more progress "current/total".
    /// Stays hidden while the window is minimised.
    void ShowLoading(int current, int total);
    /// Brings the window back from minimised, hides the progress display and the dimming.
    void HideLoading();
    /// Removes the dimming overlay.
    void collapseOverlay();

    /// The folder for results while custom output is on; never the edit's text.
    const QString& outputFolder() const;
    /// True while `custom_folder` is checked.
    bool isCustomFolder() const;
    /// The last folder picked with `btn_addFolder`.
    const QString& addedFolder() const { return m_addedFolder; }
    /// Where the choosers for adding pictures open: where the user last added from, at first
    /// the Pictures folder (the home folder when there is none).
    QString addStartFolder() const;
    /// Pictures were just added from this folder.
    void rememberAddedFrom(const QString& folder);
    /// Adds the pictures and folder trees at these absolute paths, as a drop of them does: the
    /// program's command line, and the paths a later start hands over.
    void addPaths(const QStringList& paths);

    UserPrompts& prompts() { return *m_prompts; }
    LoadingDlg* loadingDlg() const { return m_loading; }
    MainMenus* menus() const { return m_menus; }

    // ---- The picture collection's actions (main_dlg_collection.cpp) ----

    /// `btn_addFile`, `btn_addFile1`: pick pictures and add them.
    void addFiles();
    /// Adds the supported pictures of a folder tree; true when one of them is listed afterwards.
    bool addFolder(const QString& folder);
    /// `btn_empty`: clear the list after confirmation.
    void clearRequest();
    /// `btn_start`: start the batch run.
    void startBatch();
    /// Delete: remove the selected pictures after one question.
    void removeSelected();
    /// Ctrl+A: select every picture.
    void selectAll();
    /// Realigns the list header with the list's scroll bar.
    void layoutListHeader();
    /// Attaches the drop handler and the list and tile models, and follows the collection's runs
    /// (part of OnInit).
    void initCollection();
    /// The pictures and the work on them; exists from OnInit on.
    PictureCollection& collection();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildEventTable();
    /// Tab reaches every control in reading order.
    void setKeyboardOrder();
    /// Delete, Ctrl+O, Ctrl+Shift+O and Ctrl+A.
    void addShortcuts();
    void onCommand(const QString& name);
    void onAddFolderClicked();
    void onTabChangeClicked();
    void onSliderMoved(int value);
    void onUpdateAccepted();
    void onRunEnded(const RunAccount& account);
    /// Puts the window where it stood when last closed, on a screen that is there now; centred
    /// when it was never closed.
    void restorePlacement();
    void rememberPlacement() const;

    std::unique_ptr<Ui::MainWnd> m_ui;
    std::unique_ptr<Ui::PageFormat> m_page;
    std::unique_ptr<UserPrompts> m_prompts;
    std::vector<std::pair<QString, std::function<void()>>> m_clickTable;
    bool m_initDone = false;
    // Close was asked for during a run: the window closes once the run has ended.
    bool m_closeAfterRun = false;
    bool m_endWithoutClosing = false;
    // The window was maximised when last closed.
    bool m_maximizeOnShow = false;
    QString m_addedFolder;
    QString m_addedFrom;
    OutputFolderChoice* m_outputChoice = nullptr;
    MainMenus* m_menus = nullptr;
    QWidget* m_overlay = nullptr;
    QWidget* m_sizeGrip = nullptr;
    LoadingDlg* m_loading = nullptr;
    // Last, so it goes first: its workers stop while everything they report to still exists.
    std::unique_ptr<CollectionHost> m_collection;
};
