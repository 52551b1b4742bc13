/*
 * Works out how a canvas item appears and where it can be hit: its current rectangle, its shadow,
 * the kind of content to show and its hit area. Apart from beginTextEditing(), which fills the
 * edit text, the functions compute their result from their arguments. Several depend on the order
 * of their tests, because one item can meet more than one condition.
 */
#include "canvas/items/canvas_item_view.h"

#include "canvas/items/hit_shapes.h"
#include "canvas/model/canvas_colors.h"
#include "canvas/model/canvas_store.h"
#include "canvas/model/stroke_geometry.h"

#include <QPainterPathStroker>

void CanvasItemView::beginTextEditing(const CanvasItem &item)
{
    editText = item.text.value_or(QString());
}

QRectF CanvasItemView::shownRect(const CanvasItem &item, const std::optional<QUuid> &croppingID,
    const QRectF &cropFrame, const QHash<QUuid, QRectF> &drafts)
{
    // The crop frame wins over a draft, and a draft over the item's own rectangle. With no crop
    // under way the empty optional equals no id.
    if (croppingID == item.id)
        return cropFrame;
    return drafts.value(item.id, item.rect());
}

QRectF CanvasItemView::shownRect(const CanvasItem &item, const CanvasStore &store)
{
    return shownRect(item, store.croppingID(), store.cropFrame(), store.drafts());
}

ItemShadow CanvasItemView::shadow(const CanvasItem &item, bool selected, bool crowded)
{
    // The "clear" fill is tested before the note, as in content(), so a text box casts no shadow
    // even if it also counts as a note.
    if (crowded || item.isFrame() || item.isInk() || item.fill == QLatin1String("clear"))
        return {};
    if (item.isNote())
        return selected ? ItemShadow {true, 0.3, 16, 8} : ItemShadow {true, 0.16, 10, 4};
    return {true, 0.25, 10, 4};
}

CanvasItemView::Content CanvasItemView::content(const CanvasItem &item, bool hasPicture, bool editing)
{
    if (item.isFrame())
        return Content::Frame;
    if (item.isInk())
        return Content::Ink;
    if (item.isLink())
        return Content::Link;
    // Without its picture at hand, the item falls through to the tests below.
    if (item.imageName && hasPicture)
        return Content::Picture;
    // Tested before the note: a text box given a colour from its menu stays a text box.
    if (item.fill == QLatin1String("clear"))
        return Content::TextBox;
    if (item.isNote())
        return Content::Note;
    // Editing matters only from here on; the kinds above are returned whether or not the item is
    // being edited.
    if (editing)
        return Content::TextCardEditor;
    if (!fillColor(item.color))
        return Content::PlainCard;
    return Content::ColouredCard;
}

QPainterPath CanvasItemView::hitArea(
    const CanvasItem &item, const QRectF &shown, double zoom, bool drawnOn, double boardHeight)
{
    if (item.isInk()) {
        QPainterPathStroker stroker;
        // A width of 14 reaches 7 to either side of the line and, unlike the frame's 34 * zoom, is
        // not multiplied by the zoom here.
        stroker.setWidth(14);
        stroker.setCapStyle(Qt::FlatCap);
        stroker.setJoinStyle(Qt::MiterJoin);
        stroker.setMiterLimit(10);
        QPainterPath area
            = stroker.createStroke(InkShape {item.strokes.value_or(QList<QList<double>> {})}.path(shown));
        // Where the outline overlaps itself, the default odd-even rule would leave holes that miss
        // a hit.
        area.setFillRule(Qt::WindingFill);
        return area;
    }
    if (item.isFrame())
        return FrameHitShape {34 * zoom}.path(shown);
    if (drawnOn) {
        return PenRowHitShape {42, 360, penRowAbove(shown, boardHeight)}.path(shown);
    }
    QPainterPath area;
    area.addRect(shown);
    return area;
}
