/*
 * Paints a text box in two independent steps, an outline that depends on the interaction state and
 * then the text. While the box is being edited the text is left out, so it does not appear twice
 * under the editor.
 */
#include "canvas/items/text_box_content.h"

#include "canvas/model/canvas_colors.h"
#include "canvas/model/canvas_store.h"
#include "canvas/model/text_box_text.h"

#include <QPainter>
#include <QPainterPath>

QPen TextBoxContent::outlinePen(bool hovering, bool selected, bool editing, const QColor &primary)
{
    if (!hovering && !selected && !editing)
        return Qt::NoPen;
    // Hovering alone gives the fainter line; editing takes precedence over selection and makes it
    // solid.
    QPen pen(withOpacity(primary, editing || selected ? 0.45 : 0.22), 1);
    if (!editing)
        pen.setDashPattern({5, 4});
    return pen;
}

void TextBoxContent::paint(QPainter &painter, const CanvasItem &item, const ItemPaintContext &context) const
{
    const double z = context.zoom;
    const bool editing = context.store && context.store->editingID() == item.id;
    const bool hovering = context.view && context.view->hovering;
    const QPen pen = outlinePen(hovering, context.selected, editing, context.primary());
    if (pen.style() != Qt::NoPen) {
        // Board points: the outline's line and dashes are not zoomed.
        painter.save();
        // Cancels the zoom, so the box is given in zoomed units: at zoom 2, x = 10 becomes 20 and
        // lands where it was.
        painter.scale(1 / z, 1 / z);
        const QRectF shown(item.x * z, item.y * z, item.width * z, item.height * z);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const double radius = 8 * z;
        // Half the pen's width inwards, so the line stays within the box.
        painter.drawRoundedRect(shown.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter.restore();
    }
    // The lines as the store measured them, scaled: at every zoom they keep the height it fitted.
    if (!editing)
        TextBoxText::draw(painter, item, hexColor(item).value_or(context.primary()));
}
