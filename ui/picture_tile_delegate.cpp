/*
 * Paints a picture tile and turns clicks on its close button into a signal. Everything shown comes
 * from the index's roles at paint time, so the delegate keeps no state between calls. paint works
 * from the top down, each part placed from the one above it: background, bitmap, name, then the
 * estimate through drawEstimate, with the close button last so that it lies on top. paint and
 * editorEvent both take the button's place from closeButtonRect, which keeps the clickable area on
 * the drawn one.
 */
#include "ui/picture_tile_delegate.h"

#include "ui/checkerboard.h"
#include "ui/picture_list_model.h"
#include "ui/row_texts.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int margin = 8;
constexpr int closeSide = 16;
const QColor failureColour(0xF5, 0x3F, 0x3F);
const QColor quietColour(0x88, 0x88, 0x88);
// The estimate is smaller than the name above it.
constexpr double estimateScale = 0.8;

// Centred across the tile but fixed to its top, so extra cell width goes evenly to both sides: a
// tile 120 wide leaves 20 on each side of the bitmap.
QRect bitmapRect(const QRect& tile)
{
    return {tile.left() + (tile.width() - PictureTileDelegate::bitmapSide) / 2, tile.top() + margin,
            PictureTileDelegate::bitmapSide, PictureTileDelegate::bitmapSide};
}

} // namespace

QRect PictureTileDelegate::closeButtonRect(const QRect& tile)
{
    // QRect::right() is left + width - 1, so in a tile 120 wide starting at 0 the button covers x
    // 101 to 116, just clear of the bitmap, which ends at 99.
    return {tile.right() - closeSide - 2, tile.top() + 2, closeSide, closeSide};
}

QSize PictureTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Room under the bitmap for the name and, below it, the estimated size.
    return {tileWidth, tileHeight};
}

void PictureTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    // Only the tile's hover and selection background comes from the style; the caption is drawn
    // below, once.
    QStyleOptionViewItem background = option;
    // This fills in the text and icon from the model, so they can only be cleared after it;
    // otherwise the style could draw a second caption.
    initStyleOption(&background, index);
    background.text.clear();
    background.icon = {};
    background.features &=
        ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
    const QWidget* view = option.widget;
    // An option without a widget falls back to the application's style.
    QStyle* style = view ? view->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, view);

    painter->save();
    painter->setFont(option.font);
    const QRect box = bitmapRect(option.rect);
    const QImage bitmap = index.data(PictureListModel::ThumbnailRole).value<QImage>();
    // Asked before the null test, since a null bitmap alone means loading and would leave the grey
    // box without its text.
    if (index.data(PictureListModel::UnreadableRole).toBool()) {
        painter->fillRect(box, QColor(0xEE, 0xEE, 0xEE));
        painter->setPen(failureColour);
        painter->drawText(box, Qt::AlignCenter, rowTexts::unreadable());
    } else if (bitmap.isNull()) {
        painter->fillRect(box, QColor(0xEE, 0xEE, 0xEE));
    } else {
        // Fits the bitmap into the box without ever enlarging it: 200 x 100 becomes 80 x 40, while
        // 40 x 20 would scale to 80 x 40 and is bounded back to 40 x 20.
        QRect target(
            QPoint(),
            bitmap.size().scaled(box.size(), Qt::KeepAspectRatio).boundedTo(bitmap.size()));
        target.moveCenter(box.center());
        if (bitmap.hasAlphaChannel())
            paintCheckerboard(*painter, target);
        painter->drawImage(target, bitmap);
    }
    const QRect caption(option.rect.left() + 4, box.bottom() + 4, option.rect.width() - 8,
                        painter->fontMetrics().height());
    const QString text = painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(),
                                                           Qt::ElideMiddle, caption.width());
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(caption, Qt::AlignHCenter | Qt::AlignTop, text);
    // The estimate gets what is left under the name, less a small gap at the bottom. With a name
    // 16 high in a tile of 142, the caption covers y 91 to 106 and this line starts at 107 with a
    // height of 33.
    drawEstimate(painter,
                 QRect(caption.left(), caption.bottom() + 1, caption.width(),
                       option.rect.bottom() - caption.bottom() - 2),
                 index);

    {
        const bool enabled = index.data(PictureListModel::RemoveEnabledRole).toBool();
        const QRect button = closeButtonRect(option.rect);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(enabled ? QColor(0xF5, 0x3F, 0x3F) : QColor(0xBB, 0xBB, 0xBB));
        painter->drawEllipse(button);
        painter->setPen(QPen(Qt::white, 1.5));
        // Five pixels in from each side of the 16-pixel circle leaves a 6 x 6 square for the
        // cross.
        const QRect cross = button.adjusted(5, 5, -5, -5);
        painter->drawLine(cross.topLeft(), cross.bottomRight());
        painter->drawLine(cross.topRight(), cross.bottomLeft());
    }
    painter->restore();
}

void PictureTileDelegate::drawEstimate(QPainter* painter, const QRect& line,
                                       const QModelIndex& index)
{
    painter->save();
    QFont font = painter->font();
    // A QFont is sized either in pixels or in points, and pixelSize() is -1 for the latter, so the
    // unit in use is the one scaled. Pixel sizes are cut to whole numbers, 12 giving 9, and kept
    // at 1 or more because setPixelSize does not accept 0.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(font.pixelSize() * estimateScale)));
    else
        font.setPointSizeF(font.pointSizeF() * estimateScale);
    painter->setFont(font);
    // Taken after the smaller font is set, so that the widths below match what is drawn.
    const QFontMetrics metrics = painter->fontMetrics();
    const int column = PictureListModel::EstimatedSizeColumn;
    const QString size =
        metrics.elidedText(index.data(PictureListModel::CellTextRole + column).toString(),
                           Qt::ElideRight, line.width());
    const bool failed = index.data(PictureListModel::CellFailedRole + column).toBool();
    // The word that says how far the result is from its source follows the size where both fit.
    const QString word = index.data(PictureListModel::SimilarityWordRole).toString();
    const int sizeWidth = metrics.horizontalAdvance(size);
    const int gap = metrics.horizontalAdvance(QLatin1Char(' '));
    const int wordWidth = metrics.horizontalAdvance(word);
    const bool withWord = !word.isEmpty() && sizeWidth + gap + wordWidth <= line.width();
    const int left =
        line.left() + (line.width() - sizeWidth - (withWord ? gap + wordWidth : 0)) / 2;
    painter->setPen(failed ? failureColour : quietColour);
    painter->drawText(QRect(left, line.top(), sizeWidth, line.height()),
                      Qt::AlignLeft | Qt::AlignTop, size);
    // The word is coloured apart from the size: a visible change marks the word alone, a failure
    // the size alone.
    if (withWord) {
        const bool visible = index.data(PictureListModel::SimilarityVisibleRole).toBool();
        painter->setPen(visible ? failureColour : quietColour);
        painter->drawText(QRect(left + sizeWidth + gap, line.top(), wordWidth, line.height()),
                          Qt::AlignLeft | Qt::AlignTop, word);
    }
    painter->restore();
}

bool PictureTileDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                      const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto type = event->type();
    // The second press of a quick pair arrives as a double click, so it is listed too.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
        type == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            closeButtonRect(option.rect).contains(mouse->position().toPoint())) {
            // Only the release emits. The other events on the button, and clicks while it is
            // disabled, are still consumed below and do not reach the base class.
            if (type == QEvent::MouseButtonRelease &&
                index.data(PictureListModel::RemoveEnabledRole).toBool())
                emit removeClicked(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
