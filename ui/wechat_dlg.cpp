#include "wechat_dlg.h"

#include "main_dlg.h"
#include "user_prompts.h"
#include "window_drag.h"

#include "ui/qr_code.h"

#include "core/app_info.h"
#include "core/settings.h"

#include "ui_wechat.h"

#include <QCoreApplication>
#include <QPixmap>

#include <algorithm>

WechatDlg::WechatDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_ui(std::make_unique<Ui::WechatForm>())
{
    m_ui->setupUi(this);
    setFixedSize(350, 465);
    setWindowTitle(QCoreApplication::translate("WechatDlg", "微信客服"));
    new WindowDrag(m_ui->img_customer_service);
    connect(m_ui->btn_close, &QPushButton::clicked, this, &WechatDlg::reject);
    showContact(QByteArray::fromStdString(
        ReadIniString("Links", "wechat", "", AppInfo().installConfigPath)));
}

void WechatDlg::showContact(const QByteArray& contact)
{
    QLabel* code = m_ui->img_wechat_code;
    const QImage image = qrCodeImage(contact, std::min(code->width(), code->height()) - 8);
    if (image.isNull()) {
        code->setText(
            contact.isEmpty()
                ? QCoreApplication::translate("WechatDlg", "暂未配置微信客服联系方式")
                : QCoreApplication::translate("WechatDlg", "微信客服联系方式过长，无法生成二维码"));
        return;
    }
    code->setPixmap(QPixmap::fromImage(image));
}

WechatDlg::~WechatDlg() = default;

void WechatDlg::reject()
{
    // Closing it also lifts the dimming from the main window that opened it.
    if (auto* window = qobject_cast<CMainDlg*>(parentWidget()))
        window->collapseOverlay();
    done(TipClosed);
}
