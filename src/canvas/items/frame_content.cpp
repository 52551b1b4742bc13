/*
 * Draws a frame as a tinted rounded panel with a thin border and, unless the frame is being
 * edited, its title cut to one line. Painting happens in board points with the painter's zoom
 * undone, so each length that should grow with the board is multiplied by the zoom by hand.
 */
#include "canvas/items/frame_content.h"

#include "canvas/model/canvas_colors.h"
#include "canvas/model/canvas_store.h"
#include "canvas/model/font_substitutes.h"

#include <QFontMetricsF>
#include <QPainter>

QFont FrameContent::titleFont(double zoom)
{
    return canvasSystemFont(13 * zoom, QFont::DemiBold);
}

QRectF FrameContent::titleRect(const QRectF &shown, double zoom)
{
    // The insets grow with the zoom: a frame shown 400 points wide at zoom 2 leaves 400 - 2 * 24 =
    // 352 points for the title.
    return shown.adjusted(12 * zoom, 10 * zoom, -12 * zoom, 0);
}

QString FrameContent::titleText(const CanvasItem &item)
{
    const QString text = item.text.value_or(QString());
    return text.isEmpty() ? QStringLiteral("Dorel") : text;
}

QColor FrameContent::fill(const CanvasItem &item, const QColor &primary)
{
    const std::optional<QColor> colour = fillColor(item.color);
    return colour ? withOpacity(*colour, 0.14) : withOpacity(primary, 0.05);
}

void FrameContent::paint(QPainter &painter, const CanvasItem &item, const ItemPaintContext &context) const
{
    const double z = context.zoom;
    const QColor primary = context.primary();
    // Board points: the border's line is not zoomed.
    painter.save();
    painter.scale(1 / z, 1 / z);
    const QRectF shown(item.x * z, item.y * z, item.width * z, item.height * z);
    const double radius = 14 * z;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill(item, primary));
    painter.drawRoundedRect(shown, radius, radius);
    painter.setPen(QPen(withOpacity(primary, 0.18), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-point inset keeps the whole width of the one-point line inside the panel.
    painter.drawRoundedRect(shown.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    const bool editing = context.store && context.store->editingID() == item.id;
    if (!editing) {
        const QFont font = titleFont(z);
        const QRectF title = titleRect(shown, z);
        painter.setFont(font);
        painter.setPen(withOpacity(primary, 0.85));
        // Cuts a title taller than its frame at the frame's edge, and narrows a clip already set
        // instead of replacing it.
        painter.setClipRect(shown, Qt::IntersectClip);
        // Page-like titles stay plain text on one line.
        const QString shownText = QFontMetricsF(font, painter.device())
                                      .elidedText(titleText(item), Qt::ElideRight, title.width());
        painter.drawText(title, int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextSingleLine, shownText);
    }
    painter.restore();
}
