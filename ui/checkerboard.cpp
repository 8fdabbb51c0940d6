/*
 * Fills an area with a checkered backdrop by repeating one small tile image, painted on the first
 * call and kept for later ones.
 */
#include "ui/checkerboard.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

namespace {

constexpr int squareSide = 8;

QImage checkerTile()
{
    // Two squares each way is the smallest piece that repeats seamlessly.
    QImage tile(2 * squareSide, 2 * squareSide, QImage::Format_RGB32);
    tile.fill(Qt::white);
    QPainter painter(&tile);
    const QColor grey(0xCC, 0xCC, 0xCC);
    painter.fillRect(squareSide, 0, squareSide, squareSide, grey);
    painter.fillRect(0, squareSide, squareSide, squareSide, grey);
    return tile;
}

} // namespace

void paintCheckerboard(QPainter& painter, const QRect& rect)
{
    static const QImage tile = checkerTile();
    painter.save();
    // Otherwise the pattern would start at the painter's own origin and shift against rect.
    painter.setBrushOrigin(rect.topLeft());
    painter.fillRect(rect, QBrush(tile));
    painter.restore();
}
