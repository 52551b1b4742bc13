#pragma once

#include "canvas/board/board_layers.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

class QPainter;

// The grip at the bottom-right corner of text boxes and notes: a 28-point square that resizes
// the item from its top-left corner, never below its minimum unless it already is smaller.
class ItemGrip
{
public:
    static constexpr double side = 28;
    static constexpr double dragDistance = 10;
    // The hit part that names the grip of an item.
    static constexpr int part = 1;

    // The least size the grip gives an item; none for kinds without a grip.
    static std::optional<QSizeF> minimum(const CanvasItem &item);
    // Text boxes show it while hovered or selected, notes always.
    static bool shown(const BoardState &state, const CanvasItem &item, bool hovered);
    // The square in board points for the item's shown rectangle in board points.
    static QRectF square(const QRectF &shown);
    // Where paint() puts ink, in view points: past the square's top-left from zoom 1.6 on.
    static QRectF paintedRect(const QRectF &shown, double zoom);
    // The drafted rectangle for a drag by `translation` board points.
    static QRectF resizedRect(const QRectF &stored, QSizeF minimum, QPointF translation, double zoom);
    static void paint(QPainter &painter, const QRectF &shown, double zoom, const QColor &colour);
};
