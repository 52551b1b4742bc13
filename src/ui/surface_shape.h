#pragma once

#include <QPainterPath>
#include <QRectF>

// The outline a surface is drawn in. Rounded rectangles and capsules use continuous corners:
// the curve eases into the straight edges instead of meeting them as a circular arc.
struct SurfaceShape
{
    enum class Kind { Rectangle, RoundedRectangle, Capsule, Circle };

    Kind kind = Kind::Rectangle;
    double cornerRadius = 0;

    static SurfaceShape rectangle() { return {Kind::Rectangle, 0}; }
    static SurfaceShape roundedRectangle(double radius) { return {Kind::RoundedRectangle, radius}; }
    static SurfaceShape capsule() { return {Kind::Capsule, 0}; }
    static SurfaceShape circle() { return {Kind::Circle, 0}; }

    // The outline laid out in the given frame.
    QPainterPath path(const QRectF &frame) const;

    bool operator==(const SurfaceShape &) const = default;
};

// A rectangle whose corners ease into the edges over 1.528 times the radius; the radius
// shrinks when the sides are too short for that.
QPainterPath continuousRoundedRect(const QRectF &frame, double radius);
