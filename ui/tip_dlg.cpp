#include "tip_dlg.h"

#include "elide_label.h"
#include "window_drag.h"

#include "ui_tip.h"

#include <algorithm>

namespace {

// The design's box; a text that needs more lines makes the prompt taller, never cut.
constexpr int promptWidth = 320;
constexpr int promptHeight = 220;

} // namespace

TipDlg::TipDlg(const TipTexts& texts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_ui(std::make_unique<Ui::TipForm>())
{
    m_ui->setupUi(this);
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
    // Translated sentences and long names wrap rather than end in "...".
    m_ui->pro_text->setMaximumLines(3);
    ensurePolished();
    setFixedSize(promptWidth, std::max(promptHeight, heightForWidth(promptWidth)));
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
    // Other notes wrap onto a second line rather than end in "...".
    label->setMaximumLines(address ? 1 : 2);
}

void TipDlg::reject()
{
    done(TipCancel);
}

void TipDlg::onCaptionClose()
{
    done(TipClosed);
}
