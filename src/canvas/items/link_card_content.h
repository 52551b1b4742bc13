#pragma once

#include "canvas/items/item_contents.h"

// A link item's card on the board, in the layout the renderer and the selection share.
class LinkCardContent : public ItemContent
{
public:
    void paint(QPainter &painter, const CanvasItem &item, const ItemPaintContext &context) const override;
    // The card as drawn: the item's rectangle, with or without a preview.
    QPainterPath shadowShape(const CanvasItem &item, const ItemPaintContext &context) const override;
};
