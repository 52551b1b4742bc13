/*
 * Draws a link's card and gives the outline of its shadow, both from one LinkCardLayout made in
 * board points. Whether the item has a preview picture changes the layout, so each method looks
 * the picture up before asking for the card.
 */
#include "canvas/items/link_card_content.h"

#include "canvas/model/canvas_colors.h"
#include "canvas/model/link_card_layout.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The card at the context's zoom, in board points.
LinkCardLayout zoomedCard(const CanvasItem &item, double zoom, bool hasPreview)
{
    return LinkCardLayout::make(
        item, QRectF(item.x * zoom, item.y * zoom, item.width * zoom, item.height * zoom), zoom, hasPreview);
}

} // namespace

QPainterPath LinkCardContent::shadowShape(const CanvasItem &item, const ItemPaintContext &context) const
{
    // Uses the same picture lookup as paint, so that the shadow follows the card that is drawn.
    const LinkCardLayout card
        = zoomedCard(item, context.zoom, LinkCardLayout::picture(item, context.store).has_value());
    QPainterPath shape;
    shape.addRoundedRect(card.card, card.radius, card.radius);
    return shape;
}

void LinkCardContent::paint(QPainter &painter, const CanvasItem &item, const ItemPaintContext &context) const
{
    const double z = context.zoom;
    const std::optional<QImage> picture = LinkCardLayout::picture(item, context.store);
    painter.save();
    // Laid out at the shown size, so text is set for the pixels it lands on.
    painter.scale(1 / z, 1 / z);
    const QColor primary = context.primary();
    zoomedCard(item, z, picture.has_value())
        .paint(painter, picture ? &*picture : nullptr,
            context.light ? QColor::fromRgbF(0.93f, 0.93f, 0.94f, 0.9f)
                          : QColor::fromRgbF(0.2f, 0.2f, 0.21f, 0.78f),
            primary, withOpacity(primary, 0.55));
    painter.restore();
}
