#include "ui/picture_list_delegate.h"

#include "ui/list_sort_titles.h"
#include "ui/picture_list_model.h"
#include "ui/row_texts.h"
#include "ui/similarity_words.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QColor removeColour(0xF5, 0x3F, 0x3F);
const QColor disabledColour(0x99, 0x99, 0x99);
// The word under an estimate is smaller than the size above it.
constexpr double wordScale = 0.85;

QFont wordFont(const QFont& font)
{
    QFont smaller = font;
    if (font.pointSizeF() > 0)
        smaller.setPointSizeF(font.pointSizeF() * wordScale);
    else
        smaller.setPixelSize(std::max(1, int(font.pixelSize() * wordScale)));
    return smaller;
}
// A one-pixel line separates each pair of neighbouring cells.
constexpr int separator = 1;

} // namespace

int PictureListDelegate::sizeColumnWidth(const QFontMetrics& metrics)
{
    // The widest a size cell gets: five-digit sides, sizes up to just below 1024 MB (printed
    // rounded up), the state texts, and the header's titles with the sort arrow, drawn in the
    // same font.
    const QString widest[] = {
        QStringLiteral("99999*99999"), QStringLiteral("1024.00 MB"), rowTexts::loading(),
        rowTexts::estimating(),        rowTexts::unreadable(),       rowTexts::compressFailed(),
        rowTexts::noEstimate(),        rowTexts::overTarget(),       rowTexts::alreadyCompressed()};
    int width = 0;
    for (const QString& text : widest)
        width = std::max(width, metrics.horizontalAdvance(text));
    for (const char* title :
         {QT_TRANSLATE_NOOP("PageFormat", "尺寸"), QT_TRANSLATE_NOOP("PageFormat", "原大小"),
          QT_TRANSLATE_NOOP("PageFormat", "压缩后大小")})
        width = std::max(
            width, metrics.horizontalAdvance(QCoreApplication::translate("PageFormat", title) +
                                             ListSortTitles::arrow(true)));
    // The words under the estimates, drawn smaller.
    for (const SimilarityBand band :
         {SimilarityBand::Imperceptible, SimilarityBand::Slight, SimilarityBand::Visible})
        width = std::max(
            width,
            int(std::ceil(metrics.horizontalAdvance(similarityWords::word(band)) * wordScale)));
    return width + 2 * cellPadding;
}

QRect PictureListDelegate::cellRect(const QRect& row, int column, const QFontMetrics& metrics)
{
    if (column == PictureListModel::RemoveColumn)
        return {row.right() - removeWidth + 1, row.top(), removeWidth, row.height()};
    const int sizeWidth = sizeColumnWidth(metrics);
    const int sizeColumns = PictureListModel::RemoveColumn - 1;
    const int nameWidth = std::max(0, row.width() - removeWidth - sizeColumns * sizeWidth -
                                          (sizeColumns + 1) * separator);
    if (column == PictureListModel::NameColumn)
        return {row.left(), row.top(), nameWidth, row.height()};
    const int left = row.left() + nameWidth + separator + (column - 1) * (sizeWidth + separator);
    return {left, row.top(), sizeWidth, row.height()};
}

QSize PictureListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), rowHeight};
}

void PictureListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    // Only the row's hover and selection background comes from the style; every text is drawn
    // below, once, in its own cell.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    background.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget* view = option.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, view);

    painter->save();
    painter->setFont(option.font);
    const QFontMetrics metrics = painter->fontMetrics();
    for (int column = 0; column < PictureListModel::RemoveColumn; ++column) {
        const QRect cell =
            cellRect(option.rect, column, metrics).adjusted(cellPadding, 0, -cellPadding, 0);
        const QString text =
            metrics.elidedText(index.data(PictureListModel::CellTextRole + column).toString(),
                               Qt::ElideMiddle, cell.width());
        const bool failed = index.data(PictureListModel::CellFailedRole + column).toBool();
        painter->setPen(failed ? removeColour : option.palette.color(QPalette::Text));
        // A row's note (a lost animation, a target out of reach, a picture compressed again) goes
        // under its name, where it has room; the estimate keeps the word that says how far the
        // result is from the source.
        const bool noted = column == PictureListModel::NameColumn;
        const QString note = noted ? index.data(PictureListModel::NoteRole).toString() : QString();
        const QString word = noted ? note
                             : column == PictureListModel::EstimatedSizeColumn
                                 ? index.data(PictureListModel::SimilarityWordRole).toString()
                                 : QString();
        if (word.isEmpty()) {
            painter->drawText(cell, Qt::AlignCenter, text);
            continue;
        }
        // The text over its word: how far the result is from the source under a size, the note
        // under a name; a visible change or a note that asks for action in the warning colour.
        const QRect upper(cell.left(), cell.top(), cell.width(), cell.height() / 2);
        const QRect lower(cell.left(), upper.bottom() + 1, cell.width(),
                          cell.height() - upper.height());
        painter->drawText(upper, Qt::AlignHCenter | Qt::AlignBottom, text);
        painter->save();
        painter->setFont(wordFont(option.font));
        const bool visible = index
                                 .data(noted ? PictureListModel::NoteWarnsRole
                                             : PictureListModel::SimilarityVisibleRole)
                                 .toBool();
        painter->setPen(visible ? removeColour : disabledColour);
        painter->drawText(lower, Qt::AlignHCenter | Qt::AlignTop,
                          painter->fontMetrics().elidedText(word, Qt::ElideRight, lower.width()));
        painter->restore();
    }
    const bool enabled = index.data(PictureListModel::RemoveEnabledRole).toBool();
    painter->setPen(enabled ? removeColour : disabledColour);
    painter->drawText(
        cellRect(option.rect, PictureListModel::RemoveColumn, metrics), Qt::AlignCenter,
        index.data(PictureListModel::CellTextRole + int(PictureListModel::RemoveColumn))
            .toString());
    painter->restore();
}

bool PictureListDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                      const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
        type == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            cellRect(option.rect, PictureListModel::RemoveColumn, option.fontMetrics)
                .contains(mouse->position().toPoint())) {
            // The whole cell is the button; a disabled one swallows the click without selecting.
            if (type == QEvent::MouseButtonRelease &&
                index.data(PictureListModel::RemoveEnabledRole).toBool())
                emit removeClicked(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
