#pragma once

#include "canvas/items/item_contents.h"
#include "canvas/items/note_layout.h"
#include "canvas/model/note_pen.h"

#include <QRegion>

// A note: the coloured card, the header with its title and, while shown, the draw/type toggle and
// the delete button, the body text or its placeholder, and the marks drawn on it. The grip and the
// stroke being drawn are the board's, over the rendering; while the note is edited its title field
// and body editor stand where the labels were.
class NoteContent : public ItemContent
{
public:
    static NoteLayout::State stateOf(const CanvasItem &item, const ItemPaintContext &context);

    void paint(QPainter &painter, const CanvasItem &item, const ItemPaintContext &context) const override;
    // The stroke being drawn, as its stored mark will look, over the note shown at `shown` (points).
    static void paintLiveStroke(QPainter &painter, const CanvasItem &item, const QRectF &shown,
        const QList<QPointF> &points, const NotePen &pen, double zoom, bool light);
    QPainterPath shadowShape(const CanvasItem &item, const ItemPaintContext &context) const override;
    // Brings the note's kept marks picture up to date for `context`, drawing nothing, with the
    // painter set up as for `paint`: the device pixels its marks now paint differently from their
    // last paint at the same place.
    static QRegion updateMarks(QPainter &painter, const CanvasItem &item, const ItemPaintContext &context);
};
