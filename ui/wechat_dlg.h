#pragma once

#include <QDialog>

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
    explicit WechatDlg(QWidget* parent = nullptr);
    ~WechatDlg() override;

    /// Escape closes it like its close button.
    void reject() override;

private:
    /// Draws the contact as a code, or says plainly that there is none.
    void showContact(const QByteArray& contact);

    std::unique_ptr<Ui::WechatForm> m_ui;
};
