#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class PictureCollection;
class QLabel;

/// Makes the titles of the list header sort the pictures: a click on a title puts the list in the
/// order of its column, a second click on the same title reverses it, and that title carries an
/// arrow. The order is the collection's own, so the list, the tiles, the keys and the batch run
/// all follow it. Titles do nothing during a run, whose outputs are named in list order. Pictures
/// added later go at the end, and the arrow goes: the list is no longer in that order.
class ListSortTitles : public QObject
{
    Q_OBJECT

public:
    /// titles: the name, pixel-size, original-size and compressed-size titles, left to right.
    ListSortTitles(PictureCollection& collection, const QList<QLabel*>& titles,
                   QObject* parent = nullptr);

    /// What the title of the order shown ends with.
    static QString arrow(bool descending);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sortBy(int column);
    /// No title shows an arrow.
    void forgetOrder();
    void showTitles();
    void setClickable(bool clickable);

    PictureCollection& m_collection;
    QList<QLabel*> m_titles;
    QStringList m_texts;
    // The column of the order shown; -1 for none.
    int m_sorted = -1;
    bool m_descending = false;
    bool m_clickable = true;
};
