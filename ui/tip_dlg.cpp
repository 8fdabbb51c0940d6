#include "tip_dlg.h"

#include "elide_label.h"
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
    showNote(m_ui->flush_str1, texts.note1);
    showNote(m_ui->flush_str2, texts.note2);
    showNote(m_ui->flush_str3, texts.note3);
    m_ui->btn_dir_ok->setText(texts.okText);
    m_ui->btn_dir_cancel->setText(texts.cancelText);
    // A notice has nothing to cancel: OK alone.
    m_ui->btn_dir_cancel->setVisible(!texts.cancelText.isEmpty());
    new WindowDrag(m_ui->tip_caption);

    connect(m_ui->btn_close, &QPushButton::clicked, this, &TipDlg::onCaptionClose);
    connect(m_ui->btn_dir_cancel, &QPushButton::clicked, this, [this] { done(TipCancel); });
    connect(m_ui->btn_dir_ok, &QPushButton::clicked, this, [this] { done(TipOk); });
}

TipDlg::~TipDlg() = default;

void TipDlg::showNote(ElideLabel* label, const QString& note)
{
    label->setText(note);
    // A path or web address keeps both ends in sight, where its folder and name are, and shows
    // whole in the tooltip.
    const bool address = note.contains(QLatin1Char('/')) && !note.contains(QLatin1Char(' '));
    if (address) {
        label->setElideMode(Qt::ElideMiddle);
        label->setToolTip(note);
    }
}

void TipDlg::reject()
{
    done(TipCancel);
}

void TipDlg::onCaptionClose()
{
    done(TipClosed);
}
