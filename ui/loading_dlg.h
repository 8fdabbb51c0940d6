#pragma once

#include <QWidget>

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
    explicit LoadingDlg(QWidget* parent);
    ~LoadingDlg() override;

    /// Sets the controls for one state: the description, and which of counter, animation (else
    /// the progress bar, set to `current` of `total` when 0 < total and current <= total) and
    /// stop button show.
    void showLoadingCtronls(int current, int total, const QString& description, bool showCounter,
                            bool showAnimation, bool showStop);

    /// The counter text, "current/total".
    void setCounterText(const QString& text);
    /// The time a run has left, shown under the description in the progress state; empty hides
    /// it.
    void setTimeLeft(const QString& text);
    /// The run is being stopped: it waits for `inProgress` pictures to be finished, and then
    /// the program closes when `thenClose`.
    void showStopping(int inProgress, bool thenClose = false);
    /// Stop was pressed since the display was last shown in a progress state.
    bool isStopping() const { return m_stopping; }

signals:
    /// The stop button was pressed.
    void stopRequested();

private:
    void onStop();
    void showTimeLeft();

    std::unique_ptr<Ui::LoadingForm> m_ui;
    bool m_stopping = false;
    // The progress state is shown, the one where the time left is said.
    bool m_showsProgress = false;
};
