/*
 * Filters the drag events of the target widgets: a drag carrying URLs is accepted as a link, and
 * its local paths reach the callback after the drop event is over.
 */
#include "ui/file_drops.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

QStringList localPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        // Other URLs are skipped, so a drop of web links alone calls the callback with an empty
        // list.
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

} // namespace

FileDrops::FileDrops(const QList<QWidget*>& targets, std::function<void(const QStringList&)> onDrop,
                     QObject* parent)
    : QObject(parent), m_onDrop(std::move(onDrop))
{
    for (QWidget* target : targets) {
        target->setAcceptDrops(true);
        target->installEventFilter(this);
    }
}

bool FileDrops::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (!drag->mimeData()->hasUrls())
            return false;
        drag->setDropAction(Qt::LinkAction);
        drag->accept();
        return true;
    }
    // The paths are copied out now because the event's data need not outlive it. With this object
    // as the context, the queued call is dropped if the object is destroyed first.
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasUrls())
            return false;
        drop->setDropAction(Qt::LinkAction);
        drop->accept();
        // Handled after the drop has ended: it may ask the user something.
        QMetaObject::invokeMethod(
            this, [this, paths = localPaths(drop->mimeData())] { m_onDrop(paths); },
            Qt::QueuedConnection);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
