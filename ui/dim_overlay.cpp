/*
 * A black layer, hidden when created, that paints itself at 60% opacity (153/255).
 */
#include "dim_overlay.h"

#include <QPainter>

DimOverlay::DimOverlay(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bkgnd_hm"));
    hide();
}

void DimOverlay::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 153));
}
