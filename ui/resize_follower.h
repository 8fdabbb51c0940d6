#pragma once

#include <QObject>

#include <functional>

class QWidget;

/// Calls a function each time a widget takes a new size, also the size it takes on being shown
/// after its surroundings changed while it was hidden.
class ResizeFollower : public QObject
{
    Q_OBJECT

public:
    /// Follows watched until this object, owned by parent, goes away.
    ResizeFollower(QWidget* watched, std::function<void()> resized, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_resized;
};
