#include "user_prompts.h"

#include "settings_dlg.h"
#include "tip_dlg.h"
#include "wechat_dlg.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QPointer>
#include <QUrl>

namespace {

/// Runs a modal dialog so that its parent may go away during exec() without a double delete.
template <typename Dialog, typename... Args> int runGuarded(QWidget* parent, Args&&... args)
{
    QPointer<Dialog> dialog = new Dialog(std::forward<Args>(args)..., parent);
    const int result = dialog->exec();
    delete dialog.data();
    return result;
}

} // namespace

int DialogPrompts::tip(QWidget* parent, const TipTexts& texts)
{
    return runGuarded<TipDlg>(parent, texts);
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

int DialogPrompts::customerService(QWidget* parent)
{
    return runGuarded<WechatDlg>(parent);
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
