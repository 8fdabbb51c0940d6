#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QWidget;

/// Accepts files and folders dragged from the file manager onto the start page's drop area and
/// hands their local paths on. Drops count only while the start page is shown.
class StartPageDrops : public QObject
{
    Q_OBJECT

public:
    StartPageDrops(const QList<QWidget*>& targets, std::function<void(const QStringList&)> onDrop,
                   QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QStringList&)> m_onDrop;
};
