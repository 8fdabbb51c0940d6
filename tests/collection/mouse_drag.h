#pragma once

// A mouse drag sent straight to a widget, press, four moves and release, for window tests that
// drag a divider or a picture without a real pointer.

#include <QApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>

namespace mouseDrag {

inline void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& at,
                      Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, {});
    QApplication::sendEvent(widget, &event);
}

inline void drag(QWidget* widget, const QPoint& from, const QPoint& to)
{
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        sendMouse(widget, QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

} // namespace mouseDrag
