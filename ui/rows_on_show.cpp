#include "ui/rows_on_show.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTimer>

namespace {

// Rows are laid out in index order (top to bottom, and left to right within a line of tiles), so
// the first row on show is found by bisection and the rest follow it.
void appendOnShow(const QAbstractItemView* view, std::vector<int>& rows)
{
    const QAbstractItemModel* model = view->model();
    const int count = model ? model->rowCount() : 0;
    const QRect area = view->viewport()->rect();
    if (count == 0 || area.isEmpty())
        return;
    int low = 0;
    int high = count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (view->visualRect(model->index(middle, 0)).bottom() < area.top())
            low = middle + 1;
        else
            high = middle;
    }
    for (int row = low; row < count; ++row) {
        const QRect cell = view->visualRect(model->index(row, 0));
        if (cell.top() > area.bottom())
            break;
        if (cell.intersects(area))
            rows.push_back(row);
    }
}

} // namespace

RowsOnShow::RowsOnShow(QAbstractItemView* list, QAbstractItemView* tiles, Sink sink,
                       QObject* parent)
    : QObject(parent), m_list(list), m_tiles(tiles), m_sink(std::move(sink))
{
    watch(m_list);
    watch(m_tiles);
}

void RowsOnShow::watch(QAbstractItemView* view)
{
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &RowsOnShow::schedule);
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &RowsOnShow::schedule);
    connect(view, &QAbstractItemView::clicked, this, &RowsOnShow::schedule);
    const QAbstractItemModel* model = view->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &RowsOnShow::schedule);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &RowsOnShow::schedule);
    connect(model, &QAbstractItemModel::modelReset, this, &RowsOnShow::schedule);
    // A sort brings other pictures on show.
    connect(model, &QAbstractItemModel::layoutChanged, this, &RowsOnShow::schedule);
    // Shown when its page comes to the front; resized with the window.
    view->viewport()->installEventFilter(this);
}

bool RowsOnShow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize)
        schedule();
    return QObject::eventFilter(watched, event);
}

void RowsOnShow::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    // Queued: the views lay out their new rows first.
    QTimer::singleShot(0, this, &RowsOnShow::tell);
}

void RowsOnShow::tell()
{
    m_scheduled = false;
    m_sink(rows());
}

std::vector<int> RowsOnShow::rows() const
{
    const QAbstractItemView* front = m_tiles->isVisible() ? m_tiles : m_list;
    std::vector<int> rows;
    if (const QModelIndex current = front->currentIndex(); current.isValid())
        rows.push_back(current.row());
    if (front->isVisible())
        appendOnShow(front, rows);
    return rows;
}
