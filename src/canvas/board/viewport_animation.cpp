/*
 * Turns a named curve into the Bezier easing the board draws with; EaseOut and Standard share one
 * curve that starts fast and settles slowly.
 */
#include "canvas/board/viewport_animation.h"

#include <QEasingCurve>
#include <QPointF>

QEasingCurve ViewportAnimation::easing() const
{
    QEasingCurve easing(QEasingCurve::BezierSpline);
    switch (curve) {
    case Curve::EaseInOut:
        easing.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        break;
    case Curve::EaseOut:
    case Curve::Standard:
        easing.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        break;
    }
    return easing;
}
