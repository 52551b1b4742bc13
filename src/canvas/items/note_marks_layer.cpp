#include "canvas/items/note_marks_layer.h"

#include "canvas/model/canvas_colors.h"
#include "canvas/model/stroke_geometry.h"

#include <QMultiHash>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr double highlighterOpacity = 0.38;

QPen markPen(const QColor &color, double width, bool highlighter)
{
    QPen pen(withOpacity(color, highlighter ? highlighterOpacity : color.alphaF()), width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setMiterLimit(10);
    return pen;
}

size_t hashOf(const NoteMark &mark)
{
    return qHashRange(mark.points.cbegin(), mark.points.cend(), qHash(mark.color));
}

// How far a mark's pixels reach beyond its path: half the stroke, and a point more for the
// antialiased edge.
double reachOf(const NoteMark &mark, double zoom)
{
    return mark.width * zoom / 2 + 1;
}

QRectF scaled(const QRectF &rect, double factor)
{
    return QRectF(rect.topLeft() * factor, rect.size() * factor);
}

// Whether `p` lies within `distance` of `rect`.
bool pointNear(QPointF p, const QRectF &rect, double distance)
{
    const double dx = std::max({rect.left() - p.x(), 0.0, p.x() - rect.right()});
    const double dy = std::max({rect.top() - p.y(), 0.0, p.y() - rect.bottom()});
    return dx * dx + dy * dy <= distance * distance;
}

// Whether the segment from `a` to `b` comes within `distance` of `rect`.
bool segmentNear(QPointF a, QPointF b, const QRectF &rect, double distance)
{
    if (pointNear(a, rect, distance) || pointNear(b, rect, distance))
        return true;
    // Two convex shapes apart are nearest at a corner of one of them: the segment's ends were
    // tried; next the rectangle's corners, unless the segment crosses the rectangle.
    const QPointF d = b - a;
    const double length = d.x() * d.x() + d.y() * d.y();
    double enter = 0;
    double leave = 1;
    const auto clip = [&](double towards, double room) {
        if (towards == 0)
            return room >= 0;
        const double t = room / towards;
        if (towards < 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
        return enter <= leave;
    };
    if (clip(-d.x(), a.x() - rect.left()) && clip(d.x(), rect.right() - a.x())
        && clip(-d.y(), a.y() - rect.top()) && clip(d.y(), rect.bottom() - a.y()))
        return true;
    if (length == 0)
        return false;
    for (const QPointF corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
        const QPointF e = corner - a;
        const double t = std::clamp((e.x() * d.x() + e.y() * d.y()) / length, 0.0, 1.0);
        const QPointF off = e - t * d;
        if (off.x() * off.x() + off.y() * off.y() <= distance * distance)
            return true;
    }
    return false;
}

// One piece of a mark's path: a line or a curve from where the piece before ended.
struct Piece
{
    static constexpr int maxSegments = 8;

    int element = 0; // its first element in the path
    int count = 1; // 1 for a line, 3 for a curve
    bool starts = false; // the first of its subpath, from a move
    QPointF from;
    QRectF reach; // what its stroke can touch: its control points grown by the stroke's reach
    // The same along its chord and across it, where a slanted piece reaches far less than its
    // bounds: the control points' spans on both, grown by the stroke's reach.
    QPointF along {1, 0};
    double alongMin = 0;
    double alongMax = 0;
    double acrossMin = 0;
    double acrossMax = 0;
    // Closer still: points on the piece, each segment between them within `near` of the piece
    // beside it.
    std::array<QPointF, maxSegments + 1> points {};
    int segments = 1;
    double near = 0;

    // Whether its stroke can touch `rect` (board points).
    bool meets(const QRectF &rect) const
    {
        if (!reach.intersects(rect))
            return false;
        const QPointF centre = rect.center();
        const double halfWidth = rect.width() / 2;
        const double halfHeight = rect.height() / 2;
        const double onAlong = centre.x() * along.x() + centre.y() * along.y();
        const double alongHalf = halfWidth * std::abs(along.x()) + halfHeight * std::abs(along.y());
        const double onAcross = -centre.x() * along.y() + centre.y() * along.x();
        const double acrossHalf = halfWidth * std::abs(along.y()) + halfHeight * std::abs(along.x());
        if (onAlong + alongHalf < alongMin || onAlong - alongHalf > alongMax
            || onAcross + acrossHalf < acrossMin || onAcross - acrossHalf > acrossMax)
            return false;
        for (int k = 0; k < segments; ++k)
            if (segmentNear(points[size_t(k)], points[size_t(k + 1)], rect, near))
                return true;
        return false;
    }
};

// Points on the cubic from `p0` to `p3` at even steps, in as many segments as keep each within
// `slack` of the curve beside it; the distance they keep goes to `near`.
int pointsOn(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double slack,
    std::array<QPointF, Piece::maxSegments + 1> &points, double &apart)
{
    // A segment spanning h of the parameter strays from the curve by at most h^2 / 8 times the
    // largest second derivative, 6 times the larger second difference of the control points.
    const QPointF d1 = p0 - 2 * p1 + p2;
    const QPointF d2 = p1 - 2 * p2 + p3;
    const double bend = 0.75 * std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
    const int segments = std::clamp(int(std::ceil(std::sqrt(bend / slack))), 1, Piece::maxSegments);
    for (int k = 0; k <= segments; ++k) {
        const double t = double(k) / segments;
        const double u = 1 - t;
        points[size_t(k)] = u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
    }
    apart = bend / (double(segments) * segments);
    return segments;
}

QList<Piece> piecesOf(const QPainterPath &path, double reach)
{
    // How far a segment on a curve may stray from it, in points: little next to the stroke's reach.
    constexpr double slack = 0.25;
    QList<Piece> pieces;
    QPointF from;
    bool starts = false;
    for (int i = 0; i < path.elementCount();) {
        const QPainterPath::Element element = path.elementAt(i);
        if (element.isMoveTo()) {
            from = element;
            starts = true;
            ++i;
            continue;
        }
        Piece piece {i, element.isCurveTo() ? 3 : 1, starts, from, {}};
        double left = from.x(), right = left, top = from.y(), bottom = top;
        for (int k = i; k < i + piece.count; ++k) {
            const QPointF p = path.elementAt(k);
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
        piece.reach
            = QRectF(QPointF(left, top), QPointF(right, bottom)).adjusted(-reach, -reach, reach, reach);
        const QPointF to = path.elementAt(i + piece.count - 1);
        const double chord = std::hypot(to.x() - from.x(), to.y() - from.y());
        if (chord > 0)
            piece.along = (to - from) / chord;
        piece.alongMin = piece.acrossMin = std::numeric_limits<double>::max();
        piece.alongMax = piece.acrossMax = std::numeric_limits<double>::lowest();
        for (int k = i - 1; k < i + piece.count; ++k) {
            const QPointF p = k < i ? from : QPointF(path.elementAt(k));
            const double onAlong = p.x() * piece.along.x() + p.y() * piece.along.y();
            const double onAcross = -p.x() * piece.along.y() + p.y() * piece.along.x();
            piece.alongMin = std::min(piece.alongMin, onAlong - reach);
            piece.alongMax = std::max(piece.alongMax, onAlong + reach);
            piece.acrossMin = std::min(piece.acrossMin, onAcross - reach);
            piece.acrossMax = std::max(piece.acrossMax, onAcross + reach);
        }
        double apart = 0;
        if (piece.count == 3) {
            piece.segments
                = pointsOn(from, path.elementAt(i), path.elementAt(i + 1), to, slack, piece.points, apart);
        } else {
            piece.points[0] = from;
            piece.points[1] = to;
        }
        piece.near = reach + apart;
        from = to;
        starts = false;
        i += piece.count;
        pieces.append(piece);
    }
    return pieces;
}

// The pieces of `path` that are `wanted`. A piece left out does not reach the pixels drawn again,
// and neither does the disc of the stroke's half width around its ends, where the join with a
// wanted neighbour lies; a cap put there instead stays inside that disc too. One path, so a mark
// crossing itself is filled once where it overlaps, as the whole mark is.
QPainterPath partOf(const QPainterPath &path, const QList<Piece> &pieces, const std::vector<bool> &wanted)
{
    QPainterPath part;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (!wanted[size_t(i)])
            continue;
        const Piece &piece = pieces[i];
        if (i == 0 || piece.starts || !wanted[size_t(i - 1)])
            part.moveTo(piece.from);
        if (piece.count == 3)
            part.cubicTo(path.elementAt(piece.element), path.elementAt(piece.element + 1),
                path.elementAt(piece.element + 2));
        else
            part.lineTo(path.elementAt(piece.element));
    }
    return part;
}

// The device pixels of a picture to draw again, as the cells of a grid over it: a piece of a
// mark is found to reach them with a few lookups.
class Cells
{
public:
    static constexpr int side = 8;

    explicit Cells(QSize pixels)
        : m_pixels(pixels)
        , m_columns((pixels.width() + side - 1) / side)
        , m_rows((pixels.height() + side - 1) / side)
        , m_on(size_t(m_columns) * size_t(m_rows), false)
    {
    }

    void add(const QRectF &device)
    {
        forEach(device, [this](size_t cell) {
            m_on[cell] = true;
            return false;
        });
    }
    void add(size_t cell) { m_on[cell] = true; }
    void add(const Piece &piece, double ratio)
    {
        forEach(piece, ratio, [this](size_t cell) {
            m_on[cell] = true;
            return false;
        });
    }
    bool reaches(const QRectF &device) const
    {
        return forEach(device, [this](size_t cell) { return bool(m_on[cell]); });
    }
    bool reaches(const Piece &piece, double ratio) const
    {
        return forEach(scaled(piece.reach, ratio),
            [&](size_t cell) { return m_on[cell] && piece.meets(scaled(rectOf(cell), 1 / ratio)); });
    }

    // Calls `visit` on each cell the piece's stroke can touch, at `ratio` device pixels a point,
    // until it returns true; whether one did.
    template <typename Visit> bool forEach(const Piece &piece, double ratio, Visit visit) const
    {
        return forEach(scaled(piece.reach, ratio),
            [&](size_t cell) { return piece.meets(scaled(rectOf(cell), 1 / ratio)) && visit(cell); });
    }
    // The device pixels of a cell.
    QRectF rectOf(size_t cell) const
    {
        return QRectF(double(int(cell % size_t(m_columns)) * side),
            double(int(cell / size_t(m_columns)) * side), side, side);
    }
    QRegion region() const
    {
        // One rectangle per run of cells in a row: rows are bands of one height, as setRects asks.
        QList<QRect> rects;
        for (int row = 0; row < m_rows; ++row) {
            for (int column = 0; column < m_columns;) {
                if (!m_on[size_t(row) * size_t(m_columns) + size_t(column)]) {
                    ++column;
                    continue;
                }
                const int first = column;
                while (column < m_columns && m_on[size_t(row) * size_t(m_columns) + size_t(column)])
                    ++column;
                rects.append(QRect(first * side, row * side, (column - first) * side, side)
                                 .intersected(QRect(QPoint(0, 0), m_pixels)));
            }
        }
        QRegion region;
        region.setRects(rects.constData(), int(rects.size()));
        return region;
    }

    // Calls `visit` on each cell under `device` until it returns true; whether one did.
    template <typename Visit> bool forEach(const QRectF &device, Visit visit) const
    {
        if (device.isEmpty() || device.right() < 0 || device.bottom() < 0 || device.left() >= m_pixels.width()
            || device.top() >= m_pixels.height())
            return false;
        const int left = std::max(0, int(std::floor(device.left())) / side);
        const int top = std::max(0, int(std::floor(device.top())) / side);
        const int right = std::min(m_columns - 1, int(std::floor(device.right())) / side);
        const int bottom = std::min(m_rows - 1, int(std::floor(device.bottom())) / side);
        for (int row = top; row <= bottom; ++row)
            for (int column = left; column <= right; ++column)
                if (visit(size_t(row) * size_t(m_columns) + size_t(column)))
                    return true;
        return false;
    }

private:
    QSize m_pixels;
    int m_columns;
    int m_rows;
    std::vector<bool> m_on;
};

// The marks one list lost and the other gained, each with its slot: how many marks in common
// come before it. Marks in common keep their order, as the eraser and undo leave them, so two
// changed marks in one slot lie between the same marks in common in both lists.
struct MarkChange
{
    struct Changed
    {
        const NoteMark *mark = nullptr;
        qsizetype slot = 0;
    };
    QList<Changed> lost;
    QList<Changed> gained;

    static MarkChange of(const QList<NoteMark> &before, const QList<NoteMark> &after)
    {
        // A list unchanged at both ends changed only between them.
        qsizetype head = 0;
        while (head < before.size() && head < after.size() && before[head] == after[head])
            ++head;
        qsizetype tail = 0;
        while (tail < before.size() - head && tail < after.size() - head
            && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
            ++tail;
        // Between them, each mark of one list matches one equal mark of the other, so a doubled
        // mark that lost a copy counts as changed. A mark the eraser left alone shares its points
        // with its copy before, so most are matched by where their points are stored, without
        // reading them; the rest by their contents.
        QMultiHash<const double *, qsizetype> shared;
        for (qsizetype i = head; i < after.size() - tail; ++i)
            shared.insert(after[i].points.constData(), i);
        std::vector<bool> kept(size_t(after.size()), false);
        std::vector<bool> matched(size_t(before.size()), false);
        const auto match = [&](auto &candidates, auto first, auto last, qsizetype i) {
            const auto found
                = std::find_if(first, last, [&](qsizetype other) { return after[other] == before[i]; });
            if (found == last)
                return;
            kept[size_t(*found)] = true;
            matched[size_t(i)] = true;
            candidates.erase(found);
        };
        for (qsizetype i = head; i < before.size() - tail; ++i) {
            auto [first, last] = shared.equal_range(before[i].points.constData());
            match(shared, first, last, i);
        }
        QMultiHash<size_t, qsizetype> present;
        for (qsizetype i = head; i < after.size() - tail; ++i) {
            if (!kept[size_t(i)])
                present.insert(hashOf(after[i]), i);
        }
        for (qsizetype i = head; i < before.size() - tail; ++i) {
            if (matched[size_t(i)] || present.isEmpty())
                continue;
            auto [first, last] = present.equal_range(hashOf(before[i]));
            match(present, first, last, i);
        }
        MarkChange change;
        qsizetype slot = head;
        for (qsizetype i = head; i < before.size() - tail; ++i) {
            if (matched[size_t(i)])
                ++slot;
            else
                change.lost.append({&before[i], slot});
        }
        slot = head;
        for (qsizetype i = head; i < after.size() - tail; ++i) {
            if (kept[size_t(i)])
                ++slot;
            else
                change.gained.append({&after[i], slot});
        }
        return change;
    }

    // Whether the marks were only added over all of `before`.
    bool onTopOf(const QList<NoteMark> &before) const
    {
        return lost.isEmpty() && std::all_of(gained.cbegin(), gained.cend(), [&](const Changed &mark) {
            return mark.slot == before.size();
        });
    }
};

// A changed mark's path cut into pieces.
struct Shape
{
    const NoteMark *mark = nullptr;
    qsizetype slot = 0;
    QPainterPath path;
    QList<Piece> pieces;
};

// What shapes a piece's pixels: its own elements draw its body; where it meets the piece before
// it, the join (or the cap that starts its subpath) depends on both; a piece that ends its subpath
// also draws the cap there. A join or a cap lies within the stroke's reach of its point, so a
// piece whose neighbour changed draws differently only there.
enum class Part { Body, Start, End };

size_t ownHashOf(const Shape &shape, qsizetype i)
{
    const Piece &piece = shape.pieces[i];
    size_t seed = qHashMulti(0, shape.mark->color, shape.mark->width, shape.mark->highlighter.value_or(false),
        piece.from.x(), piece.from.y());
    for (int e = piece.element; e < piece.element + piece.count; ++e) {
        const QPainterPath::Element element = shape.path.elementAt(e);
        seed = qHashMulti(seed, int(element.type), element.x, element.y);
    }
    return seed;
}

bool joinedBefore(const Shape &shape, qsizetype i)
{
    return i > 0 && !shape.pieces[i].starts;
}

bool endsSubpath(const Shape &shape, qsizetype i)
{
    return i + 1 == shape.pieces.size() || shape.pieces[i + 1].starts;
}

size_t hashOf(const Shape &shape, qsizetype i, Part part)
{
    const size_t own = ownHashOf(shape, i);
    if (part != Part::Start)
        return qHashMulti(own, int(part));
    return joinedBefore(shape, i) ? qHashMulti(own, ownHashOf(shape, i - 1)) : qHashMulti(own, int(part));
}

// Whether two pieces' own elements, with the pen, are the same.
bool sameOwn(const Shape &a, qsizetype i, const Shape &b, qsizetype j)
{
    if (a.mark->color != b.mark->color || a.mark->width != b.mark->width
        || a.mark->highlighter.value_or(false) != b.mark->highlighter.value_or(false))
        return false;
    const Piece &one = a.pieces[i];
    const Piece &other = b.pieces[j];
    if (one.from != other.from || one.count != other.count)
        return false;
    for (int k = 0; k < one.count; ++k) {
        const QPainterPath::Element x = a.path.elementAt(one.element + k);
        const QPainterPath::Element y = b.path.elementAt(other.element + k);
        if (x.type != y.type || x.x != y.x || x.y != y.y)
            return false;
    }
    return true;
}

// Whether one part of two pieces is drawn alike.
bool alike(const Shape &a, qsizetype i, const Shape &b, qsizetype j, Part part)
{
    if (!sameOwn(a, i, b, j))
        return false;
    if (part != Part::Start)
        return true;
    const bool joined = joinedBefore(a, i);
    return joined == joinedBefore(b, j) && (!joined || sameOwn(a, i - 1, b, j - 1));
}

// Turns on the cells whose pixels the change alters: those that parts of pieces of the lost or
// gained marks reach, except where, mark by mark in order, alike parts reach them before and after.
void addChanged(Cells &cells, const MarkChange &change, const QRectF &note, double zoom, double ratio)
{
    std::vector<Shape> shapes;
    shapes.reserve(size_t(change.lost.size() + change.gained.size()));
    struct Entry
    {
        size_t cell;
        bool gained;
        int shape;
        Part part;
        size_t hash;
        int piece;

        bool operator<(const Entry &other) const
        {
            return std::tie(cell, gained, shape, part, hash)
                < std::tie(other.cell, other.gained, other.shape, other.part, other.hash);
        }
    };
    std::vector<Entry> entries;
    for (const bool gained : {false, true}) {
        for (const MarkChange::Changed &changed : gained ? change.gained : change.lost) {
            Shape shape {changed.mark, changed.slot, InkShape {{changed.mark->points}}.path(note), {}};
            const double reach = reachOf(*changed.mark, zoom);
            shape.pieces = piecesOf(shape.path, reach);
            const int index = int(shapes.size());
            const auto around = [&](QPointF point, qsizetype i, Part part) {
                const size_t hash = hashOf(shape, i, part);
                const QRectF near(point - QPointF(reach, reach), point + QPointF(reach, reach));
                cells.forEach(scaled(near, ratio), [&](size_t cell) {
                    if (pointNear(point, scaled(cells.rectOf(cell), 1 / ratio), reach))
                        entries.push_back({cell, gained, index, part, hash, int(i)});
                    return false;
                });
            };
            for (qsizetype i = 0; i < shape.pieces.size(); ++i) {
                const Piece &piece = shape.pieces[i];
                const size_t hash = hashOf(shape, i, Part::Body);
                cells.forEach(piece, ratio, [&](size_t cell) {
                    entries.push_back({cell, gained, index, Part::Body, hash, int(i)});
                    return false;
                });
                around(piece.from, i, Part::Start);
                if (endsSubpath(shape, i))
                    around(shape.path.elementAt(piece.element + piece.count - 1), i, Part::End);
            }
            shapes.push_back(std::move(shape));
        }
    }
    std::sort(entries.begin(), entries.end());
    // One cell's entries of one side, mark by mark.
    const auto sameCell = [&](auto lost, auto lostEnd, auto gained, auto gainedEnd) {
        while (lost != lostEnd && gained != gainedEnd) {
            const auto lostNext
                = std::find_if(lost, lostEnd, [&](const Entry &e) { return e.shape != lost->shape; });
            const auto gainedNext
                = std::find_if(gained, gainedEnd, [&](const Entry &e) { return e.shape != gained->shape; });
            const Shape &before = shapes[size_t(lost->shape)];
            const Shape &after = shapes[size_t(gained->shape)];
            if (before.slot != after.slot || lostNext - lost != gainedNext - gained)
                return false;
            for (auto a = lost, b = gained; a != lostNext; ++a, ++b) {
                if (a->part != b->part || a->hash != b->hash
                    || !alike(before, a->piece, after, b->piece, a->part))
                    return false;
            }
            lost = lostNext;
            gained = gainedNext;
        }
        return lost == lostEnd && gained == gainedEnd;
    };
    for (auto it = entries.cbegin(); it != entries.cend();) {
        const auto end = std::find_if(it, entries.cend(), [&](const Entry &e) { return e.cell != it->cell; });
        const auto split = std::find_if(it, end, [](const Entry &e) { return e.gained; });
        if (!sameCell(it, split, split, end))
            cells.add(it->cell);
        it = end;
    }
}

} // namespace

void NoteMarksLayer::draw(
    QPainter &painter, const QRectF &note, const QList<NoteMark> &marks, const QColor &ink, double zoom)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (const NoteMark &mark : marks) {
        // Pairs from the start; an odd last number is dropped and fewer than two points draw nothing.
        const QPainterPath path = InkShape {{mark.points}}.path(note);
        painter.strokePath(
            path, markPen(inkColor(mark.color, ink), mark.width * zoom, mark.highlighter.value_or(false)));
    }
    painter.restore();
}

QRectF NoteMarksLayer::bounds(const NoteMark &mark, const QRectF &note, double zoom)
{
    if (mark.points.size() < 4)
        return {};
    double left = mark.points[0];
    double right = left;
    double top = mark.points[1];
    double bottom = top;
    for (qsizetype i = 2; i + 1 < mark.points.size(); i += 2) {
        left = std::min(left, mark.points[i]);
        right = std::max(right, mark.points[i]);
        top = std::min(top, mark.points[i + 1]);
        bottom = std::max(bottom, mark.points[i + 1]);
    }
    // The smoothed path runs through midpoints with the points as controls, so it stays within
    // their bounds.
    const double reach = reachOf(mark, zoom);
    return QRectF(QPointF(note.left() + left * note.width(), note.top() + top * note.height()),
        QPointF(note.left() + right * note.width(), note.top() + bottom * note.height()))
        .adjusted(-reach, -reach, reach, reach);
}

QList<NoteMark> NoteMarksLayer::changedMarks(const QList<NoteMark> &before, const QList<NoteMark> &after)
{
    const MarkChange change = MarkChange::of(before, after);
    QList<NoteMark> changed;
    for (const MarkChange::Changed &lost : change.lost)
        changed.append(*lost.mark);
    for (const MarkChange::Changed &gained : change.gained)
        changed.append(*gained.mark);
    return changed;
}

void NoteMarksLayer::drawStroke(QPainter &painter, const QRectF &note, const QList<QPointF> &points,
    const QColor &color, double width, bool highlighter, double zoom)
{
    QList<QPointF> shown;
    shown.reserve(points.size());
    for (const QPointF &p : points)
        shown.append(QPointF(note.left() + p.x() * note.width(), note.top() + p.y() * note.height()));
    QPainterPath path;
    addSmoothStroke(path, shown);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(path, markPen(color, width * zoom, highlighter));
    painter.restore();
}

void NoteMarksLayer::paint(QPainter &painter, const QRectF &note, const QList<NoteMark> &marks,
    const QColor &ink, double zoom, double pixelRatio)
{
    if (marks.isEmpty())
        return;
    bringUpToDate(note, marks, ink, zoom, pixelRatio);
    if (m_image.isNull())
        return;
    const QPoint at = placeOf(painter, note);
    painter.save();
    painter.resetTransform();
    painter.drawImage(at, m_image);
    painter.restore();
}

QRegion NoteMarksLayer::update(const QPainter &painter, const QRectF &note, const QList<NoteMark> &marks,
    const QColor &ink, double zoom, double pixelRatio)
{
    // No marks draw nothing, so whatever the picture held is gone.
    if (marks.isEmpty())
        return m_image.isNull() ? QRegion() : QRegion(m_image.rect().translated(placeOf(painter, note)));
    if (!bringUpToDate(note, marks, ink, zoom, pixelRatio))
        return {};
    return m_lastRedrawn.translated(placeOf(painter, note));
}

bool NoteMarksLayer::bringUpToDate(
    const QRectF &note, const QList<NoteMark> &marks, const QColor &ink, double zoom, double pixelRatio)
{
    const QSize size(int(std::ceil(note.width() * pixelRatio)), int(std::ceil(note.height() * pixelRatio)));
    if (size.isEmpty())
        return false;
    Key key {size, zoom, pixelRatio, ink, marks};
    m_note = note.size();
    if (m_image.isNull() || !key.sameCanvas(m_key)) {
        m_key = std::move(key);
        m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        redraw();
        return true;
    }
    if (key.marks == m_key.marks)
        return false;
    const QList<NoteMark> before = std::exchange(m_key, std::move(key)).marks;
    return mend(before);
}

QPoint NoteMarksLayer::placeOf(const QPainter &painter, const QRectF &note)
{
    const QPointF at = painter.transform().map(note.topLeft());
    return QPoint(int(std::round(at.x())), int(std::round(at.y())));
}

bool NoteMarksLayer::Key::sameCanvas(const Key &other) const
{
    return size == other.size && zoom == other.zoom && pixelRatio == other.pixelRatio && ink == other.ink;
}

void NoteMarksLayer::redraw()
{
    m_image.fill(Qt::transparent);
    QPainter layer(&m_image);
    layer.scale(m_key.pixelRatio, m_key.pixelRatio);
    draw(layer, QRectF(QPointF(0, 0), m_note), m_key.marks, m_key.ink, m_key.zoom);
    m_lastRedrawn = m_image.rect();
    ++m_renderings;
}

bool NoteMarksLayer::mend(const QList<NoteMark> &before)
{
    const QRectF note(QPointF(0, 0), m_note);
    const double ratio = m_key.pixelRatio;
    const double zoom = m_key.zoom;
    const MarkChange change = MarkChange::of(before, m_key.marks);
    Cells cells(m_image.size());
    const bool onTop = change.onTopOf(before);
    if (onTop) {
        for (const MarkChange::Changed &gained : change.gained) {
            const QPainterPath path = InkShape {{gained.mark->points}}.path(note);
            for (const Piece &piece : piecesOf(path, reachOf(*gained.mark, zoom)))
                cells.add(piece, ratio);
        }
    } else {
        addChanged(cells, change, note, zoom, ratio);
    }
    const QRegion pixels = cells.region();
    if (pixels.isEmpty())
        return false;
    QPainter layer(&m_image);
    if (onTop) {
        // Marks only added over the others, as the pen adds them: drawn over the picture as a
        // whole picture draws them, after every mark below.
        QList<NoteMark> added;
        for (const MarkChange::Changed &gained : change.gained)
            added.append(*gained.mark);
        layer.scale(ratio, ratio);
        draw(layer, note, added, m_key.ink, zoom);
    } else {
        // Whole cells of device pixels where the changed marks' pieces differ, each drawn again
        // from every piece that reaches it, so that it holds what a whole picture would.
        layer.setClipRegion(pixels);
        layer.setCompositionMode(QPainter::CompositionMode_Source);
        layer.fillRect(pixels.boundingRect(), Qt::transparent);
        layer.setCompositionMode(QPainter::CompositionMode_SourceOver);
        layer.scale(ratio, ratio);
        layer.setRenderHint(QPainter::Antialiasing);
        layer.setBrush(Qt::NoBrush);
        const QRectF mended = pixels.boundingRect();
        for (const NoteMark &mark : std::as_const(m_key.marks)) {
            const QRectF reach = scaled(bounds(mark, note, zoom), ratio);
            if (!reach.intersects(mended) || !cells.reaches(reach))
                continue;
            const QPainterPath path = InkShape {{mark.points}}.path(note);
            const QList<Piece> pieces = piecesOf(path, reachOf(mark, zoom));
            std::vector<bool> wanted(size_t(pieces.size()));
            for (qsizetype i = 0; i < pieces.size(); ++i)
                wanted[size_t(i)] = cells.reaches(pieces[i], ratio);
            layer.strokePath(partOf(path, pieces, wanted),
                markPen(
                    inkColor(mark.color, m_key.ink), mark.width * zoom, mark.highlighter.value_or(false)));
        }
    }
    m_lastRedrawn = pixels;
    ++m_renderings;
    return true;
}
