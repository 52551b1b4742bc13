#include "canvas/board/item_grip.h"

#include "canvas/items/sticky_background.h"

#include <QPainter>
#include <algorithm>

std::optional<QSizeF> ItemGrip::minimum(const CanvasItem &item)
{
    if (item.isTextBox())
        return QSizeF(80, 32);
    if (item.isNote())
        return QSizeF(140, 100);
    return std::nullopt;
}

bool ItemGrip::shown(const BoardState &state, const CanvasItem &item, bool hovered)
{
    if (item.isNote())
        return true;
    return item.isTextBox() && (hovered || state.selectedIDs.contains(item.id));
}

QRectF ItemGrip::square(const QRectF &shown)
{
    return QRectF(shown.right() - side, shown.bottom() - side, side, side);
}

QRectF ItemGrip::resizedRect(const QRectF &stored, QSizeF minimum, QPointF translation, double zoom)
{
    const double w = stored.width();
    const double h = stored.height();
    return QRectF(stored.x(), stored.y(), std::max(std::min(w, minimum.width()), w + translation.x() / zoom),
        std::max(std::min(h, minimum.height()), h + translation.y() / zoom));
}

QPainterPath ItemGrip::glyph(const QRectF &shown, double zoom)
{
    // The glyph keeps 8 x zoom from the corner, whatever the zoom makes of the square around it.
    const double side = 10 * zoom;
    const QPointF centre = shown.bottomRight() - QPointF(8 * zoom + side / 2, 8 * zoom + side / 2);
    return resizeGripPath(QRectF(centre - QPointF(side / 2, side / 2), QSizeF(side, side)));
}

QPen ItemGrip::pen(const QColor &colour)
{
    QPen pen(colour, 1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void ItemGrip::paint(QPainter &painter, const QRectF &shown, double zoom, const QColor &colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(glyph(shown, zoom), pen(colour));
    painter.restore();
}
