#pragma once

#include "engine/output_options.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QUrl;
class QWidget;

/// The seven texts of one prompt, in the order TipDlg takes them. The defaults are the ordinary
/// question: title "提示", buttons "确定" and "取消". An empty cancelText makes a notice, with
/// the OK button alone (notice() gives one).
struct TipTexts
{
    QString message;
    QString note1;
    QString note2;
    QString note3;
    QString okText = QCoreApplication::translate("TipDlg", "确定");
    QString cancelText = QCoreApplication::translate("TipDlg", "取消");
    QString title = QCoreApplication::translate("TipDlg", "提示");
};

/// A notice: `message` with the OK button alone.
inline TipTexts notice(const QString& message)
{
    TipTexts texts;
    texts.message = message;
    texts.cancelText.clear();
    return texts;
}

/// Results of a prompt, as TipDlg::exec() returns them.
enum TipResult : int
{
    TipOk = 1,
    TipCancel = 2,
    TipClosed = 8
};

/// Everything the windows ask of a person, or hand over to the desktop.
///
/// The windows never open a modal dialog, a chooser or a link themselves: they call this
/// interface, which CMainDlg holds (CMainDlg::prompts()). DialogPrompts is the real thing. Tests
/// derive their own to answer without a person; to keep the real dialog's behaviour (a TipDlg
/// closed by its caption button also stops a batch run), build the real TipDlg, show it and
/// click the wanted button instead of returning a bare number (tests/ui/scripted_prompts.h does
/// exactly that and may be reused by any UI test).
class UserPrompts
{
public:
    virtual ~UserPrompts() = default;

    /// Runs a prompt modally over `parent`; returns TipOk, TipCancel or TipClosed.
    virtual int tip(QWidget* parent, const TipTexts& texts) = 0;

    /// Folder chooser titled `title`, opened at `startFolder`; the chosen folder ("/"
    /// separators), or empty when cancelled.
    virtual QString chooseFolder(QWidget* parent, const QString& title,
                                 const QString& startFolder) = 0;

    /// Open-file chooser with multiple selection over existing files, opened at `startFolder`;
    /// `filters` is a Qt filter list ("All files (*.*);;png files(*.png)"), the first one
    /// selected. Empty when cancelled.
    virtual QStringList chooseFiles(QWidget* parent, const QString& filters,
                                    const QString& startFolder) = 0;

    /// Runs the customer-service dialog WechatDlg modally; `onClosed` runs as it closes. Returns
    /// its result (TipClosed).
    virtual int customerService(QWidget* parent, const std::function<void()>& onClosed) = 0;

    /// Runs the settings dialog SettingsDlg modally on `options`, which holds the choice made
    /// when it returns QDialog::Accepted; returns its result.
    virtual int settings(QWidget* parent, OutputOptions& options) = 0;

    /// Hands a link (web page, messenger link, file URL of a folder) to the desktop; false when
    /// no program took it (no launcher installed, no handler for the scheme).
    virtual bool openUrl(const QUrl& url) = 0;
};

/// The real prompts: TipDlg, QFileDialog, WechatDlg, SettingsDlg and QDesktopServices. One
/// prompt stands at a time: one asked while another is open (from that one's event loop) waits
/// until it has been answered.
class DialogPrompts final : public UserPrompts
{
public:
    int tip(QWidget* parent, const TipTexts& texts) override;
    QString chooseFolder(QWidget* parent, const QString& title,
                         const QString& startFolder) override;
    QStringList chooseFiles(QWidget* parent, const QString& filters,
                            const QString& startFolder) override;
    int customerService(QWidget* parent, const std::function<void()>& onClosed) override;
    int settings(QWidget* parent, OutputOptions& options) override;
    bool openUrl(const QUrl& url) override;

private:
    QPointer<QDialog> m_openTip;
};
