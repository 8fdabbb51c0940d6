#pragma once

class QPainter;
class QRect;

/// Fills rect with the light grey and white squares that show where a picture is see-through,
/// the squares anchored at rect's top-left corner so they stay put under the picture.
void paintCheckerboard(QPainter& painter, const QRect& rect);
