/*
 * Falls back to a prompt when the desktop cannot open an address, and offers to put that address
 * on the clipboard.
 */
#include "ui/desktop_links.h"

#include "ui/user_prompts.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

void openOrShowAddress(UserPrompts& prompts, QWidget* parent, const QUrl& url)
{
    if (prompts.openUrl(url))
        return;
    const bool folder = url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir();
    const QString address = url.isLocalFile() ? url.toLocalFile() : url.toString();
    TipTexts texts;
    texts.message =
        folder ? QCoreApplication::translate("DesktopLinks", "没有可以打开此文件夹的程序。")
               : QCoreApplication::translate("DesktopLinks", "没有可以打开此地址的程序。");
    texts.note1 = QCoreApplication::translate("DesktopLinks", "可复制下面的地址自行打开：");
    texts.note2 = address;
    texts.okText = QCoreApplication::translate("DesktopLinks", "复制地址");
    texts.cancelText = QCoreApplication::translate("DesktopLinks", "关闭");
    if (prompts.tip(parent, texts) == TipOk)
        QGuiApplication::clipboard()->setText(address);
}
