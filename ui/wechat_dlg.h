#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class WechatForm;
}

/// The customer-service dialog: the messenger code picture and a close button; exec() returns 8.
class WechatDlg : public QDialog
{
    Q_OBJECT
public:
    explicit WechatDlg(QWidget* parent = nullptr);
    ~WechatDlg() override;

    /// Escape closes it like its close button.
    void reject() override;

private:
    std::unique_ptr<Ui::WechatForm> m_ui;
};
