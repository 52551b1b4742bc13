#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <optional>

// Geometry every drawer of ink and arrows shares. Pure functions: the renderer calls them
// off the main thread.

// Ramer-Douglas-Peucker without recursion: keeps the first and last point.
QList<QPointF> simplifyStroke(const QList<QPointF> &points, double tolerance);

// Quadratic curves through the midpoints of successive points, so strokes look drawn.
void addSmoothStroke(QPainterPath &path, const QList<QPointF> &points);

// Rounds to four decimal places, halves away from zero (std::round does exactly that).
double round4(double value);

// Ink strokes in unit coordinates of an item's rectangle.
struct InkShape
{
    QList<QList<double>> strokes;

    QPainterPath path(const QRectF &rect) const;
};

// A shaft and, with a head, two open strokes of length 12 at the `to` end.
struct ArrowShape
{
    QPointF from;
    QPointF to;
    bool head = true;

    static constexpr double headLength = 12;
    // 0.82 pi: each stroke leaves the shaft at about 32.4 degrees.
    static constexpr double headAngle = 2.57610597594363;

    QPainterPath path() const;
};

// The smallest rectangle holding both, zero-sized ones included (QRectF::united skips those).
QRectF unionOf(const QRectF &a, const QRectF &b);

// The bounds of rects, zero-sized ones included; none for no rectangles.
template <typename Range> std::optional<QRectF> unionOf(Range &&rects)
{
    std::optional<QRectF> bounds;
    for (const QRectF &rect : rects)
        bounds = bounds ? unionOf(*bounds, rect) : rect.normalized();
    return bounds;
}

// Where the line from the rectangle's centre toward `toward` leaves the rectangle grown by 6;
// the target itself when it lies inside.
QPointF arrowEndpoint(const QRectF &rect, const QPointF &toward);

// Whether `inner` lies within `outer`, edges included.
bool encloses(const QRectF &outer, const QRectF &inner);
