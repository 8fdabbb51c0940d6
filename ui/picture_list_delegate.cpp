#include "ui/picture_list_delegate.h"

#include "ui/picture_list_model.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor removeColour(0xF5, 0x3F, 0x3F);
const QColor disabledColour(0x99, 0x99, 0x99);
// The header gives the name 6 parts and each size 2, with a one-pixel line between titles.
constexpr int parts[] = {6, 2, 2, 2};
constexpr int partSum = 12;
constexpr int separators = 4;

} // namespace

QRect PictureListDelegate::cellRect(const QRect& row, int column)
{
    if (column == PictureListModel::RemoveColumn)
        return {row.right() - removeWidth + 1, row.top(), removeWidth, row.height()};
    const int shared = std::max(0, row.width() - removeWidth - separators);
    int left = row.left();
    for (int c = 0; c < column; ++c)
        left += shared * parts[c] / partSum + 1;
    return {left, row.top(), shared * parts[column] / partSum, row.height()};
}

QSize PictureListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), rowHeight};
}

void PictureListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    QStyledItemDelegate::paint(painter, background, QModelIndex());

    painter->save();
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Text));
    for (int column = 0; column < PictureListModel::RemoveColumn; ++column) {
        const QRect cell = cellRect(option.rect, column).adjusted(6, 0, -6, 0);
        const QString text = painter->fontMetrics().elidedText(
            index.data(PictureListModel::CellTextRole + column).toString(), Qt::ElideMiddle,
            cell.width());
        painter->drawText(cell, Qt::AlignCenter, text);
    }
    const bool enabled = index.data(PictureListModel::RemoveEnabledRole).toBool();
    painter->setPen(enabled ? removeColour : disabledColour);
    painter->drawText(cellRect(option.rect, PictureListModel::RemoveColumn), Qt::AlignCenter,
                      index.data(PictureListModel::CellTextRole + int(PictureListModel::RemoveColumn))
                          .toString());
    painter->restore();
}

bool PictureListDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                      const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
        || type == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton
            && cellRect(option.rect, PictureListModel::RemoveColumn)
                   .contains(mouse->position().toPoint())) {
            // The whole cell is the button; a disabled one swallows the click without selecting.
            if (type == QEvent::MouseButtonRelease
                && index.data(PictureListModel::RemoveEnabledRole).toBool())
                emit removeClicked(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
