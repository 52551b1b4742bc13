#pragma once

#include "canvas/items/item_contents.h"

#include <QPen>

// A text box: its text when idle (its editor shows it while editing) over the outline that
// marks a hovered, selected or edited box.
class TextBoxContent : public ItemContent
{
public:
    // The outline's pen; Qt::NoPen when none shows.
    static QPen outlinePen(bool hovering, bool selected, bool editing, const QColor &primary);

    void paint(QPainter &painter, const CanvasItem &item, const ItemPaintContext &context) const override;
};
