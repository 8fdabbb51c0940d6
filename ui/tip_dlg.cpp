#include "tip_dlg.h"

#include "window_drag.h"

#include "ui_tip.h"

TipDlg::TipDlg(const TipTexts& texts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_ui(std::make_unique<Ui::TipForm>())
{
    m_ui->setupUi(this);
    setFixedSize(320, 220);
    setWindowTitle(texts.title);
    m_ui->title_name->setText(texts.title);
    m_ui->pro_text->setText(texts.message);
    m_ui->flush_str1->setText(texts.note1);
    m_ui->flush_str2->setText(texts.note2);
    m_ui->flush_str3->setText(texts.note3);
    m_ui->btn_dir_ok->setText(texts.okText);
    m_ui->btn_dir_cancel->setText(texts.cancelText);
    new WindowDrag(m_ui->tip_caption);

    connect(m_ui->btn_close, &QPushButton::clicked, this, &TipDlg::onCaptionClose);
    connect(m_ui->btn_dir_cancel, &QPushButton::clicked, this, [this] { done(TipCancel); });
    connect(m_ui->btn_dir_ok, &QPushButton::clicked, this, [this] { done(TipOk); });
}

TipDlg::~TipDlg() = default;

void TipDlg::reject()
{
    done(TipCancel);
}

void TipDlg::onCaptionClose()
{
    done(TipClosed);
}
