/*
 * Turns clicks on the header labels into sorts of the collection and marks the sorted column with
 * an arrow. An event filter on the labels finds the column, sortBy() settles the direction and
 * sorts, and showTitles() rewrites the labels. Events from the collection drop the arrow when
 * pictures are added or cleared, and switch clicking off for the length of a run.
 */
#include "ui/list_sort_titles.h"

#include "collection/picture_collection.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {

// Left to right, as the titles stand.
constexpr PictureSortKey columnKeys[] = {PictureSortKey::Name, PictureSortKey::PixelCount,
                                         PictureSortKey::OriginalSize, PictureSortKey::Estimate};

} // namespace

ListSortTitles::ListSortTitles(PictureCollection& collection, const QList<QLabel*>& titles,
                               QObject* parent)
    : QObject(parent), m_collection(collection), m_titles(titles)
{
    for (QLabel* title : m_titles) {
        // The plain texts are kept because showTitles() builds each title from them; adding to the
        // label's current text would pile up arrows.
        m_texts << title->text();
        title->installEventFilter(this);
    }
    setClickable(true);
    const CollectionEvents* events = &collection.events();
    connect(events, &CollectionEvents::pictureAdded, this, &ListSortTitles::forgetOrder);
    connect(events, &CollectionEvents::picturesCleared, this, &ListSortTitles::forgetOrder);
    connect(events, &CollectionEvents::runStarted, this, [this] { setClickable(false); });
    connect(events, &CollectionEvents::runEnded, this, [this] { setClickable(true); });
}

QString ListSortTitles::arrow(bool descending)
{
    return descending ? QStringLiteral(" ▼") : QStringLiteral(" ▲");
}

bool ListSortTitles::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        auto* title = static_cast<QLabel*>(watched);
        const int column = static_cast<int>(m_titles.indexOf(title));
        // A press on a title that is released outside it does not sort.
        if (mouse->button() == Qt::LeftButton && column >= 0 &&
            title->rect().contains(mouse->position().toPoint())) {
            sortBy(column);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ListSortTitles::sortBy(int column)
{
    if (!m_clickable || m_collection.store().count() == 0)
        return;
    // Must run before m_sorted changes. A first click on column 2 sorts ascending, a second
    // descending, a third ascending again, and a click on another column starts ascending.
    m_descending = column == m_sorted && !m_descending;
    m_sorted = column;
    // The column indexes columnKeys directly, so the titles must be no more than its four keys and
    // in the same order.
    m_collection.sortPictures(columnKeys[column], m_descending);
    showTitles();
}

void ListSortTitles::forgetOrder()
{
    // With no arrow on show there is nothing to redraw, so adding many pictures resets the titles
    // once.
    if (m_sorted < 0)
        return;
    m_sorted = -1;
    m_descending = false;
    showTitles();
}

void ListSortTitles::showTitles()
{
    for (int column = 0; column < m_titles.size(); ++column) {
        m_titles[column]->setText(column == m_sorted ? m_texts[column] + arrow(m_descending)
                                                     : m_texts[column]);
    }
}

void ListSortTitles::setClickable(bool clickable)
{
    // This flag is what stops sortBy(); the cursor and tooltip only show it to the user.
    m_clickable = clickable;
    for (QLabel* title : m_titles) {
        title->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        title->setToolTip(clickable ? tr("点击排序，再次点击反向排序") : QString());
    }
}
