#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class WechatForm;
}

/// The customer-service dialog: the messenger code, drawn from the setting "wechat" of section
/// "Links" in the installation config file, and a close button; exec() returns 8.
class WechatDlg : public QDialog
{
    Q_OBJECT
public:
    /// `onClosed` runs as it closes, before exec() returns (the window lifts its dimming).
    explicit WechatDlg(QWidget* parent = nullptr, std::function<void()> onClosed = {});
    ~WechatDlg() override;

    /// Escape closes it like its close button.
    void reject() override;

private:
    /// Draws the contact as a code, or says plainly that there is none.
    void showContact(const QByteArray& contact);

    std::unique_ptr<Ui::WechatForm> m_ui;
    std::function<void()> m_onClosed;
};
