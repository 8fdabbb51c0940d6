#pragma once

#include <QStyledItemDelegate>

/// Draws a tile: the 80 x 80 bitmap, the name under it (shortened in the middle, where the
/// extension and any numbering stay), the estimated size under the name as the list shows it, and
/// the close button in its corner, which is clicked through here, so no tile holds a widget.
class PictureTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int bitmapSide = 80;
    /// The narrowest a tile's cell gets; the view widens the cells to fill its width.
    static constexpr int tileWidth = 120;
    static constexpr int tileHeight = 142;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    /// Where the close button of a tile drawn in this rectangle sits.
    static QRect closeButtonRect(const QRect& tile);

signals:
    /// The close button of this tile was clicked while enabled.
    void removeClicked(int row);

private:
    /// The estimated size, with its similarity word where both fit, centred in line.
    static void drawEstimate(QPainter* painter, const QRect& line, const QModelIndex& index);
};
