#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

// Points of hand-drawn-looking pen marks for the pre-drawn note sketches, as flat lists
// x0, y0, x1, y1, … in unit coordinates of the note. Everything follows from the arguments and
// the seed, so a call always gives the same points. Values have four decimals and stay inside
// the extent (within 0 to 1); the given start, end and corners are kept exactly, and some free
// point reaches each side of the extent, so the stroke spans exactly the extent it was given.
namespace sketch {

// A wavering stroke through corners in turn: the first is the start, the last the end. Points
// are shared out over the legs by length unless legCounts gives them (the first leg counting
// both its ends, every later leg only its far end). wobble is the largest sideways jitter.
QList<qreal> polyline(const QList<QPointF> &corners, int count, const QRectF &extent, qreal wobble,
    quint32 seed, const QList<int> &legCounts = {});

// A wavering round stroke on the ellipse with this centre and radii, from start to end, turning
// the way y grows first (clockwise on screen). With fullTurn the stroke goes once round and on
// past its start; through, when given, is a point it passes at its middle.
struct Ellipse
{
    QPointF centre;
    QSizeF radii;
    QPointF start;
    QPointF end;
    bool fullTurn = false;
    std::optional<QPointF> through;
};
QList<qreal> ellipse(const Ellipse &shape, int count, const QRectF &extent, qreal wobble, quint32 seed);

// The ellipse that fills an extent, for closed loops.
Ellipse loopIn(const QRectF &extent, QPointF start, QPointF end);

// A scribble: x in even steps from start to end, y swinging between the top and bottom bands of
// the extent, starting on the side nearer the start.
QList<qreal> zigzag(QPointF start, QPointF end, int count, const QRectF &extent, quint32 seed);

// A smooth bend from start to end pulled towards control. An empty extent only keeps the points
// inside the note.
QList<qreal> curve(
    QPointF start, QPointF control, QPointF end, int count, const QRectF &extent, qreal wobble, quint32 seed);

} // namespace sketch
