#include "user_prompts.h"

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

void DialogPrompts::openUrl(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}
