#pragma once

#include "canvas/items/item_contents.h"
#include "canvas/items/note_layout.h"

// A note: the coloured card, the header with its title and, while shown, the draw/type toggle and
// the delete button, the body text or its placeholder, and the marks drawn on it. The grip is the
// board's; while the note is edited its title field and body editor stand where the labels were.
class NoteContent : public ItemContent
{
public:
    static NoteLayout::State stateOf(const CanvasItem &item, const ItemPaintContext &context);

    void paint(QPainter &painter, const CanvasItem &item, const ItemPaintContext &context) const override;
    QPainterPath shadowShape(const CanvasItem &item, const ItemPaintContext &context) const override;
};
