#pragma once

#include <QPointer>
#include <QWidget>

/// The frame around the control that has the keyboard focus in its window, shown once the focus
/// moves by keyboard (Tab, Shift+Tab, a shortcut) and hidden at the next mouse press, so a
/// person working by keyboard always sees where the keys go and a mouse user is not distracted.
class FocusRing : public QWidget
{
    Q_OBJECT
public:
    /// Watches the focus within `window`, on which it draws.
    explicit FocusRing(QWidget* window);

    /// The control the ring is around; null while hidden.
    QWidget* target() const { return isVisible() ? m_target.data() : nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(QWidget* target);
    void place();

    QPointer<QWidget> m_target;
    bool m_keyboard = false;
};
