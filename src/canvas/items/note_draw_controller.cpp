/*
 * Turns pointer drags over a note into stored marks, or into erasing. Pen steps collect in the
 * view's penPoints as fractions of the note's shown size, so a stroke does not depend on the zoom
 * it was drawn at. The end of the drag takes that list, scales it to the note's stored size,
 * simplifies it there and passes the mark to the store. Eraser steps go straight to the store and
 * collect nothing.
 */
#include "canvas/items/note_draw_controller.h"

#include "canvas/items/canvas_item_view.h"
#include "canvas/model/canvas_store.h"
#include "canvas/model/stroke_geometry.h"

#include <algorithm>

NoteDrawController::NoteDrawController(CanvasStore *store)
    : m_store(store)
{
}

QPointF NoteDrawController::unitPoint(QPointF at, QSizeF shown)
{
    // A size of 1 or less is not divided by, which rules out a zero divisor. On a note shown 200
    // wide, 50 gives 0.25 and -10 gives 0.
    const auto unit
        = [](double value, double size) { return std::clamp(size > 1 ? value / size : value, 0.0, 1.0); };
    return QPointF(unit(at.x(), shown.width()), unit(at.y(), shown.height()));
}

void NoteDrawController::strokeChanged(const QUuid &id, CanvasItemView &view, QPointF at, QSizeF shown)
{
    if (!m_store)
        return;
    const QPointF point = unitPoint(at, shown);
    if (m_store->notePen().tool == NotePen::Tool::Eraser) {
        m_store->eraseNoteMarks(id, point, eraserRadius);
        return;
    }
    view.penPoints.append(point);
}

void NoteDrawController::strokeEnded(const QUuid &id, CanvasItemView &view)
{
    // Emptied before the early returns, so an abandoned stroke cannot run into the next one.
    const QList<QPointF> points = std::exchange(view.penPoints, {});
    if (!m_store)
        return;
    m_store->erasing = false;
    // The index is negative once the note has left the store.
    const qsizetype index = m_store->indexOf(id);
    if (index < 0 || m_store->notePen().tool == NotePen::Tool::Eraser)
        return;
    const CanvasItem &note = m_store->items()[index];
    // The mark takes the pen current at the end of the drag.
    if (const auto mark
        = markOf(points, QSizeF(std::max(1.0, note.width), std::max(1.0, note.height)), m_store->notePen()))
        m_store->addNoteMark(id, *mark);
}

// Simplifying works in stored units, so the tolerance means the same distance on both axes;
// dividing by `stored` then restores fractions. Neither side of `stored` may be zero, which
// strokeEnded ensures with its minimum of 1.
std::optional<NoteMark> NoteDrawController::markOf(
    const QList<QPointF> &unitPoints, QSizeF stored, const NotePen &pen)
{
    if (unitPoints.isEmpty())
        return std::nullopt;
    QList<QPointF> scaled;
    scaled.reserve(unitPoints.size());
    for (const QPointF &p : unitPoints)
        scaled.append(QPointF(p.x() * stored.width(), p.y() * stored.height()));
    QList<QPointF> simple = simplifyStroke(scaled, tolerance);
    // A click leaves a dot.
    if (simple.size() <= 1)
        simple = {scaled.first(), scaled.first() + QPointF(0.5, 0.5)};
    NoteMark mark;
    for (const QPointF &p : simple) {
        mark.points.append(round4(p.x() / stored.width()));
        mark.points.append(round4(p.y() / stored.height()));
    }
    const bool highlighter = pen.tool == NotePen::Tool::Highlighter;
    mark.color = pen.color;
    mark.width = highlighter ? highlighterWidth : penWidth;
    if (highlighter)
        mark.highlighter = true;
    return mark;
}
