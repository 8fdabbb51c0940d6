#include "wechat_dlg.h"

#include "main_dlg.h"
#include "user_prompts.h"
#include "window_drag.h"

#include "ui_wechat.h"

WechatDlg::WechatDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_ui(std::make_unique<Ui::WechatForm>())
{
    m_ui->setupUi(this);
    setFixedSize(350, 465);
    setWindowTitle(QStringLiteral("微信客服"));
    new WindowDrag(m_ui->img_customer_service);
    connect(m_ui->btn_close, &QPushButton::clicked, this, &WechatDlg::reject);
}

WechatDlg::~WechatDlg() = default;

void WechatDlg::reject()
{
    if (CMainDlg* mainWindow = CMainDlg::instance()) {
        mainWindow->collapseOverlay();
    }
    done(TipClosed);
}
