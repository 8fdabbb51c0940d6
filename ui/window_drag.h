#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

/// Makes a caption widget of a frameless window move the window when dragged with the left
/// button; a double click on it calls the optional double-click handler (maximise / restore).
class WindowDrag : public QObject
{
    Q_OBJECT
public:
    /// Watches `caption`; moves `caption->window()`.
    explicit WindowDrag(QWidget* caption);

signals:
    void doubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_caption;
    QPoint m_grabOffset;
    bool m_manualDrag = false;
};
