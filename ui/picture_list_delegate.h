#pragma once

#include <QStyledItemDelegate>

class QFontMetrics;

/// Draws a list row as the cells the list header names; the remove cell is drawn and clicked
/// here, so no row holds a widget.
class PictureListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int rowHeight = 40;
    /// Width of the remove cell, as wide as the header's "操作" title.
    static constexpr int removeWidth = 64;
    /// Room left free on each side of a cell's text.
    static constexpr int cellPadding = 6;

    /// Width of each size column: the widest text such a cell can show in this font, with its
    /// padding, so pixel sizes, file sizes and the state texts are never cut short.
    static int sizeColumnWidth(const QFontMetrics& metrics);
    /// Where cell `column` (a PictureListModel::Column) of a row drawn in `row` sits when the
    /// row's texts are drawn with `metrics`. The name takes the width the other cells leave.
    static QRect cellRect(const QRect& row, int column, const QFontMetrics& metrics);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    /// The remove cell of this row was clicked while enabled.
    void removeClicked(int row);
};
