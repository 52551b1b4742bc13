#pragma once

#include "canvas/items/item_contents.h"

#include <QFont>
#include <QRectF>

// A frame: a tinted rounded panel with its title in the top-leading corner. While its title is
// edited the board's title field stands where the label was.
class FrameContent : public ItemContent
{
public:
    // The label's font at a zoom, in board points, and where the label or field stands inside a
    // frame shown at `shown` (board points).
    static QFont titleFont(double zoom);
    static QRectF titleRect(const QRectF &shown, double zoom);
    // What the label reads.
    static QString titleText(const CanvasItem &item);
    // The panel's fill: the frame's colour at 14 %, else the primary colour at 5 %.
    static QColor fill(const CanvasItem &item, const QColor &primary);

    void paint(QPainter &painter, const CanvasItem &item, const ItemPaintContext &context) const override;
};
