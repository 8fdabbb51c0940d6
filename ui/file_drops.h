#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QWidget;

/// Accepts files and folders dragged from the file manager onto the window's drop targets (the
/// start page's drop area, the list and the tiles) and hands their local paths on.
class FileDrops : public QObject
{
    Q_OBJECT

public:
    FileDrops(const QList<QWidget*>& targets, std::function<void(const QStringList&)> onDrop,
              QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QStringList&)> m_onDrop;
};
