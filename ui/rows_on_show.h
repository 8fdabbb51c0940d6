#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QAbstractItemView;

/// Follows which rows a person looks at: the selected row, then the rows on show in the view in
/// front (list or tiles). Tells them, as list indices, after scrolling, resizing, a click, a view
/// change or rows coming and going; several changes in one turn of the event loop are told once.
class RowsOnShow : public QObject
{
    Q_OBJECT

public:
    using Sink = std::function<void(const std::vector<int>&)>;

    /// Both views must have their models.
    RowsOnShow(QAbstractItemView* list, QAbstractItemView* tiles, Sink sink,
               QObject* parent = nullptr);

    /// The selected row, then the rows on show, top to bottom.
    std::vector<int> rows() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QAbstractItemView* view);
    void schedule();
    void tell();

    QAbstractItemView* m_list;
    QAbstractItemView* m_tiles;
    Sink m_sink;
    bool m_scheduled = false;
};
