#pragma once

#include <QObject>
#include <QUrl>

#include <functional>

class QMenu;
class QWidget;
class UserPrompts;

/// The main menu and the customer-service menu of the main window, and what their items do.
/// Items carry the command identifiers the menus are known by (1 to 6).
class MainMenus : public QObject
{
    Q_OBJECT
public:
    /// `onDialogClosed` runs as the customer-service dialog closes.
    MainMenus(UserPrompts& prompts, QWidget* window, std::function<void()> onDialogClosed);

    QMenu* mainMenu() const { return m_mainMenu; }
    QMenu* serviceMenu() const { return m_serviceMenu; }

    /// Pops a menu up at the mouse position; the chosen item arrives through onCommand.
    void popupMainMenu();
    void popupServiceMenu();

    /// Carries out command `id`: 1 tutorial page (the built-in user guide when no page is set),
    /// 2, 3 and 5 support chat (a prompt when there is no support account), 4 update prompt,
    /// 6 customer-service dialog, 7 settings; other identifiers do nothing.
    void onCommand(int id);

    /// The support chat link for the account the update check delivered; its form is the
    /// setting "supportChat" of section "Links" in the installation config file.
    static QUrl supportChatUrl();

signals:
    /// The user accepted the update from the menu; the updater has been started.
    void updateAccepted();
    /// The user chose "设置".
    void settingsRequested();

private:
    QMenu* buildMenu(std::initializer_list<std::pair<int, QString>> items);
    void openTutorial();
    void openSupportChat();
    void showUpdatePrompt();

    UserPrompts& m_prompts;
    QWidget* m_window;
    std::function<void()> m_onDialogClosed;
    QMenu* m_mainMenu;
    QMenu* m_serviceMenu;
};
