/*
 * Builds two popup menus for a window and carries out what their items stand for. Choosing an item
 * fires a QAction whose handler hands the item's number to onCommand(), which opens a link, shows
 * a prompt or emits a signal for the owner to act on. Settings from the installation config, the
 * string table and the result of an earlier update check decide which of these happens. Cases that
 * cannot go ahead, such as no support account or no update service, end in a prompt instead of a
 * dead link.
 */
#include "main_menus.h"

#include "desktop_links.h"
#include "update_prompts.h"
#include "user_guide.h"
#include "user_prompts.h"

#include "core/app_folders.h"
#include "core/app_info.h"
#include "core/settings.h"
#include "online/service_request.h"
#include "online/update_check.h"
#include "resources/string_table.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>

#include <utility>

namespace {

enum MenuCommand : int
{
    CmdTutorial = 1,
    CmdSupportChat = 2,
    CmdFeedback = 3,
    CmdCheckUpdate = 4,
    CmdServiceChat = 5,
    CmdServiceWechat = 6,
    CmdSettings = 7,
};

// Handed to ReadIniString() as the default form. The account is appended at the end, so a
// configured form must also stop right where the account belongs.
const char* const kSupportChatDefault = "tencent://message/?uin=";

} // namespace

MainMenus::MainMenus(UserPrompts& prompts, QWidget* window, std::function<void()> onDialogClosed)
    : QObject(window), m_prompts(prompts), m_window(window),
      m_onDialogClosed(std::move(onDialogClosed))
{
    m_mainMenu = buildMenu({{CmdFeedback, QCoreApplication::translate("MainMenus", "意见反馈")},
                            {CmdCheckUpdate, QCoreApplication::translate("MainMenus", "检查更新")},
                            {CmdTutorial, QCoreApplication::translate("MainMenus", "使用教程")},
                            {CmdSettings, QCoreApplication::translate("MainMenus", "设置")}});
    m_serviceMenu =
        buildMenu({{CmdServiceChat, QCoreApplication::translate("MainMenus", "QQ客服")},
                   {CmdServiceWechat, QCoreApplication::translate("MainMenus", "微信客服")}});
}

QMenu* MainMenus::buildMenu(std::initializer_list<std::pair<int, QString>> items)
{
    // The window is the parent, so Qt deletes the menus together with it.
    auto* menu = new QMenu(m_window);
    for (const auto& [id, text] : items) {
        QAction* action = menu->addAction(text);
        // The number lives only in the handler's own copy, not in the QAction. Passing `this` as
        // context drops the connection when this object goes.
        connect(action, &QAction::triggered, this, [this, id = id] { onCommand(id); });
    }
    return menu;
}

void MainMenus::popupMainMenu()
{
    m_mainMenu->popup(QCursor::pos());
}

void MainMenus::popupServiceMenu()
{
    // popup() returns at once; the choice arrives later through the action's triggered signal.
    m_serviceMenu->popup(QCursor::pos());
}

void MainMenus::onCommand(int id)
{
    switch (id) {
    case CmdTutorial:
        openTutorial();
        break;
    // No item of the two menus carries CmdSupportChat, so it gets here only by a direct call.
    case CmdSupportChat:
    case CmdFeedback:
    case CmdServiceChat:
        openSupportChat();
        break;
    case CmdCheckUpdate:
        showUpdatePrompt();
        break;
    case CmdServiceWechat:
        m_prompts.customerService(m_window, m_onDialogClosed);
        break;
    case CmdSettings:
        emit settingsRequested();
        break;
    default:
        break;
    }
}

void MainMenus::openTutorial()
{
    const QString course = QString::fromStdString(uiString("courseUrl"));
    if (!course.isEmpty()) {
        openOrShowAddress(m_prompts, m_window, QUrl(course));
        return;
    }
    // The name is joined on without a separator, so GetUserDataFolder() has to end in one for the
    // guide to land inside that folder.
    const QString guide =
        writeUserGuide(QString::fromStdString(GetUserDataFolder()) + QStringLiteral("guide"));
    if (guide.isEmpty()) {
        TipTexts texts = notice(QCoreApplication::translate("MainMenus", "无法写出使用教程！"));
        texts.note1 = QString::fromStdString(GetUserDataFolder());
        m_prompts.tip(m_window, texts);
        return;
    }
    openOrShowAddress(m_prompts, m_window, QUrl::fromLocalFile(guide));
}

void MainMenus::openSupportChat()
{
    // Without an account the link would open a chat with nobody.
    if (AppInfo().supportAccount.empty()) {
        m_prompts.tip(m_window, notice(QCoreApplication::translate(
                                    "MainMenus", "暂未配置客服账号，无法打开客服会话！")));
        return;
    }
    openOrShowAddress(m_prompts, m_window, supportChatUrl());
}

QUrl MainMenus::supportChatUrl()
{
    const std::string form =
        ReadIniString("Links", "supportChat", kSupportChatDefault, AppInfo().installConfigPath);
    // The account comes from the service reply: encoded, it can only ever be the link's last value.
    const QByteArray account =
        QByteArray::fromStdString(AppInfo().supportAccount).toPercentEncoding();
    return QUrl(QString::fromStdString(form) + QString::fromLatin1(account));
}

void MainMenus::showUpdatePrompt()
{
    // Without a service nothing was asked, so "up to date" would be a guess.
    if (readServiceSettings(AppInfo().installConfigPath).baseUrl.empty()) {
        m_prompts.tip(m_window,
                      noUpdateServiceTexts(QString::fromStdString(AppInfo().installConfigPath)));
        return;
    }
    // The answer of the start-up check stands; the menu sends no new request.
    if (AppInfo().updateAvailable == 0) {
        m_prompts.tip(m_window, upToDateTexts());
        return;
    }
    // Any answer other than TipOk counts as a refusal, and nothing is started.
    if (m_prompts.tip(m_window, menuUpdateTexts()) != TipOk) {
        return;
    }
    if (!LaunchUpdater()) {
        // The window stays: nothing would replace it.
        m_prompts.tip(m_window, updaterFailedTexts());
        return;
    }
    // Emitted only once the updater has started, so a listener may close the window on it.
    emit updateAccepted();
}
