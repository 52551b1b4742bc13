/*
 * Generates the points of hand-drawn looking strokes as flat x, y lists in fractions of a note.
 * Each shape function collects points in a Draft, marking those that must stay put as fixed and
 * shifting the rest by seeded jitter. All of them end in finish(), which rounds, clamps to the
 * extent and stretches the stroke to touch its sides. Nothing here is random between runs: the
 * same arguments give the same stroke.
 */
#include "canvas/templates/mark_sketch.h"

#include "canvas/model/stroke_geometry.h"

#include <QLineF>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace sketch {
namespace {

// splitmix64: a fixed sequence on every platform, unlike the standard distributions.
qreal jitter(quint32 seed, int index)
{
    // The seed fills the upper half and the index the lower, so nearby seeds do not run into each
    // other's sequence.
    quint64 z = (quint64(seed) << 32) + quint64(index) + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    // The top 53 bits fit a double exactly; the result lies from -1 up to, but not including, 1.
    return qreal(z >> 11) / qreal(1ULL << 53) * 2.0 - 1.0;
}

// Neighbouring offsets share part of their jitter, so an edge wavers instead of trembling.
qreal smoothJitter(quint32 seed, int index)
{
    // The weights add up to 1, so the result stays within jitter()'s range and a caller's wobble
    // is a true upper limit.
    return 0.5 * jitter(seed, index) + 0.25 * (jitter(seed, index - 1) + jitter(seed, index + 1));
}

// Two parallel lists of equal length; append through add() only, or the flags no longer match
// their points.
struct Draft
{
    QList<QPointF> points;
    QList<bool> fixed;

    void add(QPointF point, bool isFixed)
    {
        points.append(point);
        fixed.append(isFixed);
    }
};

// Moves the free point lying furthest towards one side onto that side, unless the side is reached.
template <typename Get, typename Set>
void reachSide(Draft &draft, qreal side, bool isMinimum, Get get, Set set)
{
    int best = -1;
    for (int i = 0; i < draft.points.size(); ++i) {
        // Exact comparison works because finish() has put points and sides through the same
        // rounding and clamping.
        if (get(draft.points[i]) == side)
            return;
        if (draft.fixed[i])
            continue;
        if (best < 0
            || (isMinimum ? get(draft.points[i]) < get(draft.points[best])
                          : get(draft.points[i]) > get(draft.points[best])))
            best = i;
    }
    // With no free point nothing moves: fixed points win over the extent.
    if (best >= 0)
        set(draft.points[best], side);
}

QList<qreal> finish(Draft draft, const QRectF &extent)
{
    const QRectF note(0, 0, 1, 1);
    // An extent without width or height counts as empty, so even a perfectly flat one only limits
    // points to the note and skips the stretching below.
    const QRectF box = extent.isEmpty() ? note : extent.intersected(note);
    const qreal left = round4(box.left()), right = round4(box.right());
    const qreal top = round4(box.top()), bottom = round4(box.bottom());
    for (QPointF &p : draft.points)
        p = QPointF(std::clamp(round4(p.x()), left, right), std::clamp(round4(p.y()), top, bottom));
    if (!extent.isEmpty()) {
        const auto getX = [](const QPointF &p) { return p.x(); };
        const auto getY = [](const QPointF &p) { return p.y(); };
        const auto setX = [](QPointF &p, qreal v) { p.setX(v); };
        const auto setY = [](QPointF &p, qreal v) { p.setY(v); };
        reachSide(draft, left, true, getX, setX);
        reachSide(draft, right, false, getX, setX);
        reachSide(draft, top, true, getY, setY);
        reachSide(draft, bottom, false, getY, setY);
    }
    QList<qreal> flat;
    flat.reserve(draft.points.size() * 2);
    for (const QPointF &p : std::as_const(draft.points))
        flat << p.x() << p.y();
    return flat;
}

QList<int> shareByLength(const QList<QPointF> &corners, int count)
{
    const int legs = corners.size() - 1;
    QList<qreal> lengths;
    qreal total = 0;
    for (int i = 0; i < legs; ++i) {
        lengths.append(QLineF(corners[i], corners[i + 1]).length());
        total += lengths.last();
    }
    // Every leg ends on its corner; the points between the corners go to the legs by length.
    const int between = count - corners.size();
    QList<int> counts;
    int given = 0;
    qreal covered = 0;
    for (int i = 0; i < legs; ++i) {
        covered += lengths[i];
        // Rounds the running total rather than each leg, so errors do not add up, and the last leg
        // takes what is left. With 39 points on 3 corners and legs of 0.5279 and 0.8266, 36 points
        // are shared as 14 and 22.
        const int upTo = i == legs - 1 ? between : int(std::lround(between * covered / total));
        counts.append(upTo - given + 1);
        given = upTo;
    }
    // The first leg also counts the starting corner; the example ends as 16 + 23 = 39.
    counts.first() += 1;
    return counts;
}

} // namespace

QList<qreal> polyline(const QList<QPointF> &corners, int count, const QRectF &extent, qreal wobble,
    quint32 seed, const QList<int> &legCounts)
{
    // When legCounts is given, its sum decides the number of points and count is only checked
    // here. A leg needs at least one step, so at least 2 for the first, or its corner is left out.
    Q_ASSERT(corners.size() >= 2 && count >= corners.size());
    Q_ASSERT(legCounts.isEmpty() || legCounts.size() == corners.size() - 1);
    const QList<int> counts = legCounts.isEmpty() ? shareByLength(corners, count) : legCounts;
    Draft draft;
    draft.add(corners.first(), true);
    int index = 0;
    for (int leg = 0; leg < counts.size(); ++leg) {
        const QPointF from = corners[leg], to = corners[leg + 1];
        const QLineF line(from, to);
        // Unit vector at right angles to the leg; a leg of no length gets a zero vector instead of
        // a division by zero.
        const QPointF across = line.length() > 0 ? QPointF(-line.dy(), line.dx()) / line.length() : QPointF();
        const int steps = leg == 0 ? counts[leg] - 1 : counts[leg];
        for (int s = 1; s <= steps; ++s) {
            if (s == steps) {
                draft.add(to, true);
                continue;
            }
            const QPointF along = from + (to - from) * (qreal(s) / steps);
            // The index runs on from leg to leg, so legs do not repeat each other's wobble.
            draft.add(along + across * (wobble * smoothJitter(seed, ++index)), false);
        }
    }
    return finish(draft, extent);
}

QList<qreal> ellipse(const Ellipse &shape, int count, const QRectF &extent, qreal wobble, quint32 seed)
{
    const auto angleOf = [&](QPointF p) {
        return std::atan2((p.y() - shape.centre.y()) / shape.radii.height(),
            (p.x() - shape.centre.x()) / shape.radii.width());
    };
    const qreal from = angleOf(shape.start);
    qreal sweep = angleOf(shape.end) - from;
    // Makes the stroke run towards growing angles. Equal start and end angles become a whole turn,
    // not an empty sweep.
    while (sweep <= 0)
        sweep += 2 * M_PI;
    // Makes the ends overlap: the large oval in cornerSketch() has its end about 20 degrees past
    // its start, so it sweeps about 380.
    if (shape.fullTurn)
        sweep += 2 * M_PI;
    Draft draft;
    for (int i = 0; i < count; ++i) {
        if (i == 0 || i == count - 1) {
            draft.add(i == 0 ? shape.start : shape.end, true);
            continue;
        }
        // Only an odd count has an exact middle point, such as index 11 of 23; with an even count,
        // through is ignored.
        if (shape.through && i == (count - 1) / 2 && (count - 1) % 2 == 0) {
            draft.add(*shape.through, true);
            continue;
        }
        const qreal angle = from + sweep * i / (count - 1);
        const qreal reach = 1.0 + wobble * smoothJitter(seed, i);
        draft.add(shape.centre
                + QPointF(std::cos(angle) * shape.radii.width(), std::sin(angle) * shape.radii.height())
                    * reach,
            false);
    }
    return finish(draft, extent);
}

Ellipse loopIn(const QRectF &extent, QPointF start, QPointF end)
{
    return Ellipse {extent.center(), extent.size() / 2, start, end, true, std::nullopt};
}

QList<qreal> zigzag(QPointF start, QPointF end, int count, const QRectF &extent, quint32 seed)
{
    // True when the start is nearer the top; the points then alternate, beginning on the opposite
    // side.
    const bool startsHigh = start.y() - extent.top() < extent.bottom() - start.y();
    const qreal band = extent.height() * 0.3;
    Draft draft;
    for (int i = 0; i < count; ++i) {
        if (i == 0 || i == count - 1) {
            draft.add(i == 0 ? start : end, true);
            continue;
        }
        const qreal x = start.x() + (end.x() - start.x()) * i / (count - 1);
        const bool high = (i % 2 == 0) == startsHigh;
        // Between 0 and 0.3 of the height, so peaks and dips stay out of the middle 40 percent.
        const qreal depth = band * (0.5 + 0.5 * jitter(seed, i));
        draft.add(QPointF(x, high ? extent.top() + depth : extent.bottom() - depth), false);
    }
    return finish(draft, extent);
}

QList<qreal> curve(
    QPointF start, QPointF control, QPointF end, int count, const QRectF &extent, qreal wobble, quint32 seed)
{
    Draft draft;
    for (int i = 0; i < count; ++i) {
        // Needs a count of at least 2, because of the division.
        const qreal t = qreal(i) / (count - 1);
        const QPointF onCurve = start * ((1 - t) * (1 - t)) + control * (2 * t * (1 - t)) + end * (t * t);
        const bool isEnd = i == 0 || i == count - 1;
        // Wobbles up and down only, and the two ends stay exact.
        draft.add(onCurve + QPointF(0, isEnd ? 0 : wobble * smoothJitter(seed, i)), isEnd);
    }
    return finish(draft, extent);
}

} // namespace sketch
