/*
 * Draws a note in two layers, first the card with its texts and buttons, then the marks over it,
 * and the context can ask for either one alone. The item and context become a NoteLayout state,
 * from which the layout places everything in board points. Marks go through the layer kept in the
 * view when there is one, and updateMarks brings that same layer up to date and returns the
 * changed region. The stroke still under the pen is drawn separately from the stored marks.
 */
#include "canvas/items/note_content.h"

#include "canvas/items/note_marks_layer.h"
#include "canvas/model/canvas_store.h"
#include "platform/symbol_images.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

void paintButtons(QPainter &painter, const NoteLayout &layout)
{
    const QColor ink = layout.colors.ink;
    // Half the height as radius gives the button fully round ends.
    const double radius = layout.toggle.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(ink, 0.14));
    painter.drawRoundedRect(layout.toggle, radius, radius);
    SymbolImages::draw(painter, layout.toggleSymbolRect, layout.toggleSymbol, layout.toggleSymbolSize, ink);
    if (!layout.toggleWord.isEmpty()) {
        painter.setFont(layout.toggleWordFont);
        painter.setPen(ink);
        painter.drawText(layout.toggleWordRect, int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine,
            layout.toggleWord);
    }
    // An empty rectangle means that the layout leaves this part out.
    if (!layout.rule.isEmpty())
        painter.fillRect(layout.rule, withOpacity(ink, 0.25));
    if (!layout.deleteButton.isEmpty())
        SymbolImages::draw(
            painter, layout.deleteButton, QStringLiteral("xmark"), layout.deleteSymbolSize, ink);
}

// The card, its labels and its buttons, in board points.
void paintBelowMarks(QPainter &painter, const NoteLayout &layout, const NoteLayout::State &state, double z)
{
    const QRectF &shown = layout.card;
    painter.setPen(Qt::NoPen);
    painter.setBrush(layout.colors.fill);
    painter.drawRoundedRect(shown, layout.radius, layout.radius);
    if (layout.colors.border) {
        painter.setPen(QPen(*layout.colors.border, 1));
        painter.setBrush(Qt::NoBrush);
        // The radius shrinks by the same half point as the rectangle, so the border runs parallel
        // to the card's edge.
        painter.drawRoundedRect(
            shown.adjusted(0.5, 0.5, -0.5, -0.5), layout.radius - 0.5, layout.radius - 0.5);
    }

    painter.save();
    painter.setClipRect(shown, Qt::IntersectClip);
    // While the note is edited its title and body are left to the editor; the buttons below are
    // still drawn.
    if (!state.editing) {
        painter.setFont(layout.titleFont);
        painter.setPen(layout.colors.ink);
        const QString title = QFontMetricsF(layout.titleFont, painter.device())
                                  .elidedText(layout.titleText, Qt::ElideRight, layout.title.width());
        painter.drawText(layout.title, int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, title);
        // A copy, so fading its colour leaves the layout as it was.
        TextBoxLayout body = layout.bodyLayout(z);
        body.color = withOpacity(body.color, layout.bodyOpacity);
        body.paint(painter, layout.bodyText, layout.body);
    }
    if (layout.buttonsShown)
        paintButtons(painter, layout);
    painter.restore();
}

} // namespace

// The store and the view are both optional: without a store the note counts as neither edited nor
// drawn on, and without a view as not hovered.
NoteLayout::State NoteContent::stateOf(const CanvasItem &item, const ItemPaintContext &context)
{
    NoteLayout::State state;
    state.editing = context.store && context.store->editingID() == item.id;
    state.drawing = context.store && context.store->drawingNoteID() == item.id;
    state.hovering = context.view && context.view->hovering;
    state.selected = context.selected;
    state.light = context.light;
    return state;
}

QPainterPath NoteContent::shadowShape(const CanvasItem &item, const ItemPaintContext &context) const
{
    const double z = context.zoom;
    QPainterPath shape;
    // Matches the rectangle that paint lays the note out in. The corners grow with the zoom, to 28
    // points at zoom 2.
    shape.addRoundedRect(QRectF(item.x * z, item.y * z, item.width * z, item.height * z), 14 * z, 14 * z);
    return shape;
}

// Unlike paint, this does not scale the painter, so the shown rectangle must already be in the
// painter's own units.
void NoteContent::paintLiveStroke(QPainter &painter, const CanvasItem &item, const QRectF &shown,
    const QList<QPointF> &points, const NotePen &pen, double zoom, bool light)
{
    // The eraser leaves no ink, so it has no live stroke to show.
    if (points.isEmpty() || pen.tool == NotePen::Tool::Eraser)
        return;
    const QColor ink = stickyColors(item.color, item.fill == QLatin1String("solid"), light).ink;
    const bool highlighter = pen.tool == NotePen::Tool::Highlighter;
    painter.save();
    painter.setClipRect(shown, Qt::IntersectClip);
    // A highlighter stroke is 14 wide and a pen stroke 2.5; the zoom is passed on separately.
    NoteMarksLayer::drawStroke(
        painter, shown, points, inkColor(pen.color, ink), highlighter ? 14 : 2.5, highlighter, zoom);
    painter.restore();
}

// Refreshes the marks layer without drawing the rest of the note. The layer is mutable in the
// view, which is why it can change through a const context.
QRegion NoteContent::updateMarks(QPainter &painter, const CanvasItem &item, const ItemPaintContext &context)
{
    // Without a view there is no kept layer, so an empty region is returned.
    if (!context.view)
        return {};
    const double z = context.zoom;
    painter.save();
    painter.scale(1 / z, 1 / z);
    const QColor ink = stickyColors(item.color, item.fill == QLatin1String("solid"), context.light).ink;
    // The rectangle, zoom and pixel ratio are worked out as in paint, so both calls describe the
    // same drawing to the layer.
    const QRegion changed
        = context.view->marks.update(painter, QRectF(item.x * z, item.y * z, item.width * z, item.height * z),
            item.marks.value_or(QList<NoteMark> {}), ink, z, context.pixelRatio);
    painter.restore();
    return changed;
}

void NoteContent::paint(QPainter &painter, const CanvasItem &item, const ItemPaintContext &context) const
{
    const double z = context.zoom;
    const NoteLayout::State state = stateOf(item, context);
    // Board points: the border and the rule keep one point at every zoom.
    painter.save();
    painter.scale(1 / z, 1 / z);
    const QRectF shown(item.x * z, item.y * z, item.width * z, item.height * z);
    const NoteLayout layout = NoteLayout::of(item, shown, z, state);
    // Each test excludes only the opposite layer, so All passes both and the marks land on top.
    if (context.layers != ItemPaintContext::Layers::Marks)
        paintBelowMarks(painter, layout, state, z);
    if (context.layers != ItemPaintContext::Layers::BelowMarks) {
        // Keeps marks inside the note's rectangle; the restore below ends this clip together with
        // the scale.
        painter.setClipRect(shown, Qt::IntersectClip);
        const QList<NoteMark> marks = item.marks.value_or(QList<NoteMark> {});
        // With a view the marks can be reused from the last drawing; without one they are drawn
        // afresh each time.
        if (context.view)
            context.view->marks.paint(painter, shown, marks, layout.colors.ink, z, context.pixelRatio);
        else
            NoteMarksLayer::draw(painter, shown, marks, layout.colors.ink, z);
    }
    painter.restore();
}
