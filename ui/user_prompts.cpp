#include "user_prompts.h"

#include "settings_dlg.h"
#include "tip_dlg.h"
#include "wechat_dlg.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QPointer>
#include <QUrl>

namespace {

/// Runs a modal dialog so that its parent may go away during exec() without a double delete.
template <typename Dialog, typename... Args> int runGuarded(QWidget* parent, Args&&... args)
{
    QPointer<Dialog> dialog = new Dialog(parent, std::forward<Args>(args)...);
    const int result = dialog->exec();
    delete dialog.data();
    return result;
}

} // namespace

int DialogPrompts::tip(QWidget* parent, const TipTexts& texts)
{
    // Prompts asked from an open prompt's event loop (a run ending, a later start handing over
    // pictures) would stand on top of it; each waits its turn instead.
    while (m_openTip) {
        QEventLoop turn;
        QObject::connect(m_openTip, &QDialog::finished, &turn, &QEventLoop::quit);
        QObject::connect(m_openTip, &QObject::destroyed, &turn, &QEventLoop::quit);
        turn.exec();
    }
    QPointer<TipDlg> dialog = new TipDlg(texts, parent);
    m_openTip = dialog.data();
    QObject::connect(dialog, &QDialog::finished, dialog, [this] { m_openTip.clear(); });
    const int result = dialog->exec();
    delete dialog.data();
    return result;
}

QString DialogPrompts::chooseFolder(QWidget* parent, const QString& title,
                                    const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(parent, title, startFolder, QFileDialog::ShowDirsOnly);
}

QStringList DialogPrompts::chooseFiles(QWidget* parent, const QString& filters,
                                       const QString& startFolder)
{
    return QFileDialog::getOpenFileNames(parent, QString(), startFolder, filters);
}

int DialogPrompts::customerService(QWidget* parent, const std::function<void()>& onClosed)
{
    return runGuarded<WechatDlg>(parent, onClosed);
}

int DialogPrompts::settings(QWidget* parent, OutputOptions& options)
{
    // Held by a guard: the window may go away while the dialog runs its own event loop.
    QPointer<SettingsDlg> dialog = new SettingsDlg(options, parent);
    const int result = dialog->exec();
    if (dialog && result == QDialog::Accepted)
        options = dialog->options();
    delete dialog.data();
    return result;
}

bool DialogPrompts::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
