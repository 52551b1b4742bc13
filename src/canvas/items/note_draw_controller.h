#pragma once

#include "canvas/model/note_mark.h"
#include "canvas/model/note_pen.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QUuid>
#include <optional>

class CanvasItemView;
class CanvasStore;

// The strokes of the note in drawing mode. Each drag step, given in the note's own points, adds
// a unit point to the stroke being drawn, or rubs out at once with the eraser; the end of a drag
// stores the stroke as one mark, simplified and rounded, in a single "Draw" step.
class NoteDrawController
{
public:
    static constexpr double penWidth = 2.5;
    static constexpr double highlighterWidth = 14;
    static constexpr double eraserRadius = 9;
    static constexpr double tolerance = 0.8;

    explicit NoteDrawController(CanvasStore *store);

    // `at`: the pointer from the note's top-left corner; `shown`: the note's size on the board.
    void strokeChanged(const QUuid &id, CanvasItemView &view, QPointF at, QSizeF shown);
    void strokeEnded(const QUuid &id, CanvasItemView &view);

    // Each axis divided by the shown size (when above 1) and clamped to 0...1.
    static QPointF unitPoint(QPointF at, QSizeF shown);
    // The mark a finished stroke becomes on a note of `stored` size; none without points.
    static std::optional<NoteMark> markOf(
        const QList<QPointF> &unitPoints, QSizeF stored, const NotePen &pen);

private:
    QPointer<CanvasStore> m_store;
};
