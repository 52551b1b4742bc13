/*
 * Builds the areas where a frame or a drawn-on note takes hits, as unions of rectangles.
 */
#include "canvas/items/hit_shapes.h"

#include <algorithm>

QPainterPath FrameHitShape::path(const QRectF &r) const
{
    QPainterPath path;
    // The strips overlap at the corners; the default odd-even rule would leave holes there.
    path.setFillRule(Qt::WindingFill);
    path.addRect(QRectF(r.left(), r.top(), r.width(), std::min(r.height(), band)));
    path.addRect(QRectF(r.left(), r.top(), 8, r.height()));
    path.addRect(QRectF(r.right() - 8, r.top(), 8, r.height()));
    path.addRect(QRectF(r.left(), r.bottom() - 8, r.width(), 8));
    return path;
}

QPainterPath PenRowHitShape::path(const QRectF &r) const
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRect(r);
    const double top = above ? r.top() - extra : r.bottom();
    path.addRect(QRectF(r.left(), top, std::max(r.width(), rowWidth), extra));
    return path;
}

bool penRowAbove(const QRectF &shown, double boardHeight)
{
    // With a board 800 high, the row goes above from a bottom of 686.
    return boardHeight - 64 <= shown.bottom() + 50;
}
