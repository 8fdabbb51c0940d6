#include "ui/picture_tile_delegate.h"

#include "ui/checkerboard.h"
#include "ui/picture_list_model.h"
#include "ui/row_texts.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int tileWidth = 120;
constexpr int tileHeight = 120;
constexpr int margin = 8;
constexpr int closeSide = 16;
const QColor failureColour(0xF5, 0x3F, 0x3F);

QRect bitmapRect(const QRect& tile)
{
    return {tile.left() + (tile.width() - PictureTileDelegate::bitmapSide) / 2, tile.top() + margin,
            PictureTileDelegate::bitmapSide, PictureTileDelegate::bitmapSide};
}

} // namespace

QRect PictureTileDelegate::closeButtonRect(const QRect& tile)
{
    return {tile.right() - closeSide - 2, tile.top() + 2, closeSide, closeSide};
}

QSize PictureTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {tileWidth, tileHeight};
}

void PictureTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    // Only the tile's hover and selection background comes from the style; the caption is drawn
    // below, once.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    background.icon = {};
    background.features &=
        ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
    const QWidget* view = option.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, view);

    painter->save();
    painter->setFont(option.font);
    const QRect box = bitmapRect(option.rect);
    const QImage bitmap = index.data(PictureListModel::ThumbnailRole).value<QImage>();
    if (index.data(PictureListModel::UnreadableRole).toBool()) {
        painter->fillRect(box, QColor(0xEE, 0xEE, 0xEE));
        painter->setPen(failureColour);
        painter->drawText(box, Qt::AlignCenter, rowTexts::unreadable());
    } else if (bitmap.isNull()) {
        painter->fillRect(box, QColor(0xEE, 0xEE, 0xEE));
    } else {
        QRect target(
            QPoint(),
            bitmap.size().scaled(box.size(), Qt::KeepAspectRatio).boundedTo(bitmap.size()));
        target.moveCenter(box.center());
        if (bitmap.hasAlphaChannel())
            paintCheckerboard(*painter, target);
        painter->drawImage(target, bitmap);
    }
    const QRect caption(option.rect.left() + 4, box.bottom() + 4, option.rect.width() - 8,
                        option.rect.bottom() - box.bottom() - 6);
    const QString text = painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(),
                                                           Qt::ElideMiddle, caption.width());
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(caption, Qt::AlignHCenter | Qt::AlignTop, text);

    {
        const bool enabled = index.data(PictureListModel::RemoveEnabledRole).toBool();
        const QRect button = closeButtonRect(option.rect);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(enabled ? QColor(0xF5, 0x3F, 0x3F) : QColor(0xBB, 0xBB, 0xBB));
        painter->drawEllipse(button);
        painter->setPen(QPen(Qt::white, 1.5));
        const QRect cross = button.adjusted(5, 5, -5, -5);
        painter->drawLine(cross.topLeft(), cross.bottomRight());
        painter->drawLine(cross.topRight(), cross.bottomLeft());
    }
    painter->restore();
}

bool PictureTileDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                      const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
        type == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            closeButtonRect(option.rect).contains(mouse->position().toPoint())) {
            if (type == QEvent::MouseButtonRelease &&
                index.data(PictureListModel::RemoveEnabledRole).toBool())
                emit removeClicked(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
