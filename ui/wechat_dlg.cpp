/*
 * Shows a fixed-size, frameless dialog with a QR code for a contact that the constructor reads
 * from the installation config file. showContact() then fills the form in one of two ways: the
 * code with scanning steps, or a message with configuration help when no image results. The close
 * button leads to reject(), which runs the callback and then ends the dialog.
 */
#include "wechat_dlg.h"

#include "user_prompts.h"
#include "window_drag.h"

#include "ui/qr_code.h"

#include "core/app_info.h"
#include "core/settings.h"

#include "ui_wechat.h"

#include <QCoreApplication>
#include <QPixmap>

#include <algorithm>
#include <utility>

WechatDlg::WechatDlg(QWidget* parent, std::function<void()> onClosed)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_ui(std::make_unique<Ui::WechatForm>()), m_onClosed(std::move(onClosed))
{
    m_ui->setupUi(this);
    setFixedSize(350, 465);
    setWindowTitle(QCoreApplication::translate("WechatDlg", "微信客服"));
    // No pointer is kept because the filter makes itself a child of the image widget, and Qt
    // deletes it with that widget.
    new WindowDrag(m_ui->img_customer_service);
    connect(m_ui->btn_close, &QPushButton::clicked, this, &WechatDlg::reject);
    showContact(QByteArray::fromStdString(
        ReadIniString("Links", "wechat", "", AppInfo().installConfigPath)));
}

void WechatDlg::showContact(const QByteArray& contact)
{
    m_ui->text_wechat_title->setText(QCoreApplication::translate("WechatDlg", "微信客服"));
    QLabel* code = m_ui->img_wechat_code;
    // The shorter side less 8 is requested, so a 200 by 180 label asks for 172 and the code fits
    // both ways.
    const QImage image = qrCodeImage(contact, std::min(code->width(), code->height()) - 8);
    if (!image.isNull()) {
        code->setPixmap(QPixmap::fromImage(image));
        m_ui->text_wechat_hours->setText(
            QCoreApplication::translate("WechatDlg", "工作日 9:00 - 18:00 在线"));
        m_ui->text_wechat_scan->setText(
            QCoreApplication::translate("WechatDlg", "扫一扫，添加微信客服"));
        m_ui->text_wechat_steps->setText(QCoreApplication::translate(
            "WechatDlg", "1. 打开微信，点击右上角的“+”\n2. 选择“扫一扫”，对准上方的二维码\n"
                         "3. 添加客服后发送您遇到的问题"));
        return;
    }
    // Nobody to scan for: say where the contact is set instead of asking for a scan.
    code->setText(
        contact.isEmpty()
            ? QCoreApplication::translate("WechatDlg", "暂未配置微信客服联系方式")
            : QCoreApplication::translate("WechatDlg", "微信客服联系方式过长，无法生成二维码"));
    m_ui->text_wechat_scan->setText(QCoreApplication::translate("WechatDlg", "如何配置"));
    m_ui->text_wechat_steps->setText(
        QCoreApplication::translate("WechatDlg",
                                    "在安装配置文件的 [Links] 一节写入 wechat = 联系方式，"
                                    "重新打开本窗口即显示二维码：\n%1")
            .arg(QString::fromStdString(AppInfo().installConfigPath)));
    // Selectable text lets the user copy the config path.
    m_ui->text_wechat_steps->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

// Defined here because destroying the unique_ptr needs the complete Ui::WechatForm, which the
// header only forward-declares.
WechatDlg::~WechatDlg() = default;

void WechatDlg::reject()
{
    // Calling an empty std::function would throw, and the callback is optional.
    if (m_onClosed)
        m_onClosed();
    done(TipClosed);
}
