/*
 * Works out the geometry of an item's resize grip and paints it. A drag goes through
 * resizedRect(), which takes its floor from minimum(), while paint() and paintedRect() share
 * glyphRect() so the repaint area follows the ink. Nothing is stored between calls.
 */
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
    // The floor on each side is the smaller of the stored size and the minimum, so an undersized
    // item doesn't jump up when a drag starts. At zoom 1 with a minimum width of 80, a 200-wide
    // item dragged by -150 stops at 80, and a 60-wide one stays at 60. The translation is divided
    // by zoom, which must not be zero.
    const double w = stored.width();
    const double h = stored.height();
    return QRectF(stored.x(), stored.y(), std::max(std::min(w, minimum.width()), w + translation.x() / zoom),
        std::max(std::min(h, minimum.height()), h + translation.y() / zoom));
}

namespace {

// The glyph keeps 8 x zoom from the corner, whatever the zoom makes of the square around it.
QRectF glyphRect(const QRectF &shown, double zoom)
{
    const double glyph = 10 * zoom;
    const double inset = 8 * zoom + glyph;
    return QRectF(shown.bottomRight() - QPointF(inset, inset), QSizeF(glyph, glyph));
}

constexpr double penWidth = 1;

} // namespace

QRectF ItemGrip::paintedRect(const QRectF &shown, double zoom)
{
    // The pen's half width and a pixel of antialiasing on every side.
    const double margin = penWidth / 2 + 1;
    return glyphRect(shown, zoom).adjusted(-margin, -margin, margin, margin);
}

void ItemGrip::paint(QPainter &painter, const QRectF &shown, double zoom, const QColor &colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, penWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.strokePath(resizeGripPath(glyphRect(shown, zoom)), pen);
    painter.restore();
}
