#pragma once

#include "user_prompts.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TipForm;
}

/// The modal prompt used everywhere: a caption with title and close button, a message, three
/// note lines and two buttons whose texts the caller chooses. exec() returns TipOk (1),
/// TipCancel (2) or TipClosed (8); closing it by its caption button also stops a batch run.
class TipDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TipDlg(const TipTexts& texts, QWidget* parent = nullptr);
    ~TipDlg() override;

    /// Escape answers like the cancel button.
    void reject() override;

private:
    void onCaptionClose();
    void showNote(class ElideLabel* label, const QString& note);

    std::unique_ptr<Ui::TipForm> m_ui;
};
