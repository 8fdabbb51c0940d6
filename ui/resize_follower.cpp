/*
 * Runs the stored function when the watched widget's resize event arrives, ahead of the widget's
 * own handling, and blocks no event.
 */
#include "ui/resize_follower.h"

#include <QEvent>
#include <QWidget>

ResizeFollower::ResizeFollower(QWidget* watched, std::function<void()> resized, QObject* parent)
    : QObject(parent), m_resized(std::move(resized))
{
    watched->installEventFilter(this);
}

bool ResizeFollower::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        m_resized();
    return false;
}
