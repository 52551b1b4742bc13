#include "ui/surface_shape.h"

#include <algorithm>

namespace {
// How far along each edge a continuous corner reaches, in radii.
constexpr double cornerExtent = 1.528;
// Where the two control points sit along that stretch, chosen so that the curve passes
// the corner's diagonal where a circular arc of the same radius would.
constexpr double controlFraction = 0.822;
} // namespace

QPainterPath continuousRoundedRect(const QRectF &frame, double radius)
{
    QPainterPath path;
    const double shortSide = std::min(frame.width(), frame.height());
    const double extent = std::min(radius * cornerExtent, shortSide / 2);
    if (extent <= 0) {
        path.addRect(frame);
        return path;
    }
    const double inner = extent * (1 - controlFraction);
    const double l = frame.left(), r = frame.right(), t = frame.top(), b = frame.bottom();
    path.moveTo(l + extent, t);
    path.lineTo(r - extent, t);
    path.cubicTo(r - inner, t, r, t + inner, r, t + extent);
    path.lineTo(r, b - extent);
    path.cubicTo(r, b - inner, r - inner, b, r - extent, b);
    path.lineTo(l + extent, b);
    path.cubicTo(l + inner, b, l, b - inner, l, b - extent);
    path.lineTo(l, t + extent);
    path.cubicTo(l, t + inner, l + inner, t, l + extent, t);
    path.closeSubpath();
    return path;
}

QPainterPath SurfaceShape::path(const QRectF &frame) const
{
    QPainterPath outline;
    switch (kind) {
    case Kind::Rectangle:
        outline.addRect(frame);
        break;
    case Kind::RoundedRectangle:
        outline = continuousRoundedRect(frame, cornerRadius);
        break;
    case Kind::Capsule: {
        const double radius = std::min(frame.width(), frame.height()) / 2;
        outline.addRoundedRect(frame, radius, radius);
        break;
    }
    case Kind::Circle: {
        const double side = std::min(frame.width(), frame.height());
        outline.addEllipse(QRectF(frame.center() - QPointF(side / 2, side / 2), QSizeF(side, side)));
        break;
    }
    }
    return outline;
}
