/*
 * Thins strokes, turns strokes and arrows into painter paths, and does the rectangle arithmetic
 * around them. InkShape::path maps unit coordinates onto a rectangle and hands the points to
 * addSmoothStroke; simplifyStroke is a separate step that no path function here calls.
 */
#include "canvas/model/stroke_geometry.h"

#include <QVector>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Projects p onto the segment, with t held to 0..1 so that points beyond an end measure to that
// end. For s (0, 0), e (10, 0) and p (13, 4), t is 1 and the distance 5.
double distanceToSegment(const QPointF &p, const QPointF &s, const QPointF &e)
{
    const QPointF d = e - s;
    const double length2 = d.x() * d.x() + d.y() * d.y();
    // Equal ends would divide by zero below; a closed stroke starts with such a pair.
    if (length2 <= 0)
        return std::hypot(p.x() - s.x(), p.y() - s.y());
    const double t = std::clamp(QPointF::dotProduct(p - s, d) / length2, 0.0, 1.0);
    const QPointF nearest = s + t * d;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

} // namespace

QList<QPointF> simplifyStroke(const QList<QPointF> &points, double tolerance)
{
    const qsizetype n = points.size();
    if (n < 3)
        return points;
    QVector<bool> kept(n, false);
    kept[0] = kept[n - 1] = true;
    // Spans still to check, as index pairs. A split point ends one half and starts the other, and
    // the order of work does not change the result.
    QList<std::pair<qsizetype, qsizetype>> stack {{0, n - 1}};
    while (!stack.isEmpty()) {
        const auto [s, e] = stack.takeLast();
        if (e <= s + 1)
            continue;
        double largest = -1;
        qsizetype index = 0;
        for (qsizetype i = s + 1; i < e; ++i) {
            const double d = distanceToSegment(points[i], points[s], points[e]);
            if (d > largest) {
                largest = d;
                index = i;
            }
        }
        if (largest > tolerance && index > 0) {
            kept[index] = true;
            stack.append({s, index});
            stack.append({index, e});
        }
    }
    QList<QPointF> result;
    for (qsizetype i = 0; i < n; ++i) {
        if (kept[i])
            result.append(points[i]);
    }
    return result;
}

void addSmoothStroke(QPainterPath &path, const QList<QPointF> &points)
{
    const qsizetype n = points.size();
    if (n == 0)
        return;
    path.moveTo(points[0]);
    if (n == 2) {
        path.lineTo(points[1]);
        return;
    }
    if (n == 1)
        return;
    // Inner points only pull the curve: (0, 0), (10, 10), (20, 0) bends to (15, 5) and then runs
    // straight to (20, 0).
    for (qsizetype i = 1; i <= n - 2; ++i)
        path.quadTo(points[i], (points[i] + points[i + 1]) / 2);
    path.lineTo(points[n - 1]);
}

double round4(double value)
{
    return std::round(value * 10000) / 10000;
}

QPainterPath InkShape::path(const QRectF &rect) const
{
    QPainterPath result;
    for (const QList<double> &stroke : strokes) {
        const qsizetype count = stroke.size();
        // Fewer than two pairs draw nothing. With an odd count such as 5 the loop below stops
        // after k = 1 and drops the last value.
        if (count < 4)
            continue;
        QList<QPointF> points;
        points.reserve(count / 2);
        for (qsizetype k = 0; 2 * k < count - 1; ++k)
            points.append(
                {rect.left() + stroke[2 * k] * rect.width(), rect.top() + stroke[2 * k + 1] * rect.height()});
        addSmoothStroke(result, points);
    }
    return result;
}

QPainterPath ArrowShape::path() const
{
    QPainterPath result;
    result.moveTo(from);
    result.lineTo(to);
    if (!head)
        return result;
    const double a = std::atan2(to.y() - from.y(), to.x() - from.x());
    for (const double side : {a + headAngle, a - headAngle}) {
        result.moveTo(to);
        result.lineTo(to + headLength * QPointF(std::cos(side), std::sin(side)));
    }
    return result;
}

QPointF arrowEndpoint(const QRectF &rect, const QPointF &toward)
{
    const QPointF c = rect.center();
    const QPointF d = toward - c;
    // Starting at 1 keeps a target inside the grown rectangle as it is. For a rectangle 100 wide
    // and a target 200 straight to the right, t is 56 / 200, which ends 6 outside the edge.
    double t = 1;
    if (d.x() != 0)
        t = std::min(t, (rect.width() / 2 + 6) / std::fabs(d.x()));
    if (d.y() != 0)
        t = std::min(t, (rect.height() / 2 + 6) / std::fabs(d.y()));
    return c + t * d;
}

QRectF unionOf(const QRectF &a, const QRectF &b)
{
    // A negative width would put right before left and spoil the minimum and maximum.
    const QRectF p = a.normalized();
    const QRectF q = b.normalized();
    const double left = std::min(p.left(), q.left());
    const double top = std::min(p.top(), q.top());
    return QRectF(left, top, std::max(p.right(), q.right()) - left, std::max(p.bottom(), q.bottom()) - top);
}

bool encloses(const QRectF &outer, const QRectF &inner)
{
    const QRectF o = outer.normalized();
    const QRectF i = inner.normalized();
    return i.left() >= o.left() && i.top() >= o.top() && i.right() <= o.right() && i.bottom() <= o.bottom();
}
