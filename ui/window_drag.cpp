/*
 * Moves a window by one of its widgets, using an event filter on that widget. A left press first
 * offers the move to the window system. If that is refused, the press leaves a manual drag active,
 * which mouse moves follow until a button is released.
 */
#include "window_drag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

WindowDrag::WindowDrag(QWidget* caption) : QObject(caption), m_caption(caption)
{
    caption->installEventFilter(this);
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_caption) {
        return false;
    }
    QWidget* window = m_caption->window();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || window->isMaximized()) {
            return false;
        }
        // The window manager moves the window best (snapping, other screens); where it cannot,
        // follow the mouse ourselves.
        QWindow* handle = window->windowHandle();
        // A null handle short-circuits to manual dragging before startSystemMove() is called.
        m_manualDrag = handle == nullptr || !handle->startSystemMove();
        // With the frame at (420, 280), a press at (500, 300) stores (80, 20); moving the mouse to
        // (510, 310) then puts the frame at (430, 290).
        m_grabOffset = mouse->globalPosition().toPoint() - window->frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_manualDrag && (mouse->buttons() & Qt::LeftButton)) {
            window->move(mouse->globalPosition().toPoint() - m_grabOffset);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        m_manualDrag = false;
        return false;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            emit doubleClicked();
            return true;
        }
        return false;
    default:
        return false;
    }
}
