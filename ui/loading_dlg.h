#pragma once

#include <QWidget>

#include <atomic>
#include <memory>

namespace Ui {
class LoadingForm;
}

/// The progress display laid over the dimmed main window while a long operation runs: an
/// animation or a progress bar with a counter, a description line and a stop button, on an
/// opaque panel so they read clearly whatever lies below; the main window's overlay dims the
/// rest.
class LoadingDlg : public QWidget
{
    Q_OBJECT
public:
    /// `isRunning` is the main window's flag, which the stop button clears.
    LoadingDlg(std::atomic<bool>& isRunning, QWidget* parent);
    ~LoadingDlg() override;

    /// Sets the controls for one state: the description, and which of counter, animation (else
    /// the progress bar, set to `current` of `total` when 0 < total and current <= total) and
    /// stop button show.
    void showLoadingCtronls(int current, int total, const QString& description, bool showCounter,
                            bool showAnimation, bool showStop);

    /// The counter text, "current/total".
    void setCounterText(const QString& text);

private:
    void onStop();

    std::unique_ptr<Ui::LoadingForm> m_ui;
    std::atomic<bool>& m_isRunning;
};
