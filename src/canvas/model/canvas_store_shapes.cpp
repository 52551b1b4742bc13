// CanvasStore shapes: frames, ink, arrows and Tidy Up.
#include "canvas/model/canvas_store.h"

#include "canvas/model/stroke_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double frameMargin = 40;
constexpr double tidyGap = 24;

// Grows the rectangle on every side, keeping it standardised.
QRectF grown(const QRectF &rect, double by)
{
    // Normalising comes first because adjusting a rectangle of negative width by -by and +by would
    // shrink it instead.
    return rect.normalized().adjusted(-by, -by, by, by);
}

} // namespace

// Frames the selected items with a margin, leaving arrows out of the bounds. If that leaves no
// item, a 640 by 420 frame is centred in the visible area, hence the offsets of 320 and 210.
void CanvasStore::addFrame(const QRectF &visibleRect)
{
    std::optional<QRectF> bounds;
    for (const CanvasItem &item : std::as_const(m_items)) {
        if (item.isArrow() || !m_selectedIDs.contains(item.id))
            continue;
        bounds = bounds ? unionOf(*bounds, item.rect()) : item.rect().normalized();
    }
    const QPointF centre = visibleRect.center();
    const QRectF rect
        = bounds ? grown(*bounds, frameMargin) : QRectF(centre.x() - 320, centre.y() - 210, 640, 420);

    CanvasItem frame;
    frame.id = QUuid::createUuid();
    frame.kind = QStringLiteral("frame");
    frame.text = QStringLiteral("Dorel");
    frame.x = rect.x();
    frame.y = rect.y();
    frame.width = rect.width();
    frame.height = rect.height();
    clampGeometry(frame);
    registerUndo(QStringLiteral("Add Dorel"));
    // The new frame goes to the start of the list, ahead of the items it surrounds, whereas ink is
    // appended at the end.
    m_items.prepend(frame);
    m_selectedIDs = {frame.id};
    Q_EMIT stateChanged();
    changed();
}

// Turns a drawn path into one ink item: the points are simplified, boxed with room for the line's
// thickness, and stored as fractions of that box, so the mark follows the item when it is moved or
// resized.
void CanvasStore::addInk(
    const QList<QPointF> &points, bool highlighter, const QString &color, std::optional<double> width)
{
    if (points.isEmpty())
        return;
    QList<QPointF> simple = simplifyStroke(points, highlighter ? 1.6 : 0.9);
    // A tap may leave a single point, which has no length to draw, so it becomes a stroke half a
    // unit long in each direction.
    if (simple.size() < 2)
        simple = {points.first(), points.first() + QPointF(0.5, 0.5)};
    const double lineWidth = width.value_or(highlighter ? 16 : 3);
    // Half the line lies outside its centre path, and one more unit is kept spare: width 3 gives
    // 2.5 and the highlighter's 16 gives 9.
    const double margin = lineWidth * 0.5 + 1;
    double minX = simple.first().x(), maxX = minX, minY = simple.first().y(), maxY = minY;
    for (const QPointF &p : std::as_const(simple)) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    CanvasItem ink;
    ink.id = QUuid::createUuid();
    ink.kind = QStringLiteral("ink");
    ink.x = minX - margin;
    ink.y = minY - margin;
    // The floor of 8 keeps dots from becoming tiny: a tap with width 3 spans 0.5 + 5 = 5.5 and is
    // stored as 8. It also means the divisions below never meet a zero size.
    ink.width = std::max(8.0, maxX - minX + 2 * margin);
    ink.height = std::max(8.0, maxY - minY + 2 * margin);
    QList<double> stroke;
    stroke.reserve(simple.size() * 2);
    for (const QPointF &p : std::as_const(simple)) {
        stroke.append(round4((p.x() - ink.x) / ink.width));
        stroke.append(round4((p.y() - ink.y) / ink.height));
    }
    ink.strokes = QList<QList<double>> {stroke};
    ink.color = color;
    ink.highlighter = highlighter;
    // The width is stored as passed, so a stroke drawn at the default keeps it unset rather than
    // fixing 3 or 16 in the item.
    ink.stroke = width;
    clampGeometry(ink);
    registerUndo(highlighter ? QStringLiteral("Highlight") : QStringLiteral("Draw"));
    m_items.append(ink);
    Q_EMIT stateChanged();
    changed();
}

// Removes whole ink items, unlike eraseNoteMarks, which cuts marks into pieces. An item goes when
// one of its stored points lies closer than radius to the given point.
void CanvasStore::eraseInk(const QPointF &point, double radius)
{
    QSet<QUuid> erased;
    for (const CanvasItem &item : std::as_const(m_items)) {
        // The enlarged bounds rule out distant ink before its points are read.
        if (!item.isInk() || !grown(item.rect(), radius).contains(point))
            continue;
        double nearest = std::numeric_limits<double>::infinity();
        for (const QList<double> &stroke : item.strokes.value_or(QList<QList<double>> {})) {
            if (stroke.size() < 2)
                continue;
            for (qsizetype k = 0; 2 * k + 1 < stroke.size(); ++k) {
                // Stored fractions are turned back into canvas units here, the inverse of what
                // addInk writes.
                const double px = item.x + stroke[2 * k] * item.width;
                const double py = item.y + stroke[2 * k + 1] * item.height;
                nearest = std::min(nearest, std::hypot(px - point.x(), py - point.y()));
            }
        }
        if (nearest < radius)
            erased.insert(item.id);
    }
    // Leaving before registerUndo means that a pass over empty canvas adds no undo step.
    if (erased.isEmpty())
        return;
    registerUndo(QStringLiteral("Erase"));
    // Arrows to erased ink go too: nothing would draw them, and the next load drops them.
    removeWithArrows(erased);
    Q_EMIT stateChanged();
    changed();
}

void CanvasStore::reverseArrow(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    registerUndo(QStringLiteral("Reverse Arrow"));
    // QList shares its storage between copies until one is written to, so the reference is taken
    // after registerUndo; one held from before could write into a copy as well.
    CanvasItem &item = m_items[index];
    std::swap(item.from, item.to);
    Q_EMIT stateChanged();
    changed();
}

void CanvasStore::toggleLineStyle(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    registerUndo(QStringLiteral("Line Style"));
    CanvasItem &item = m_items[index];
    // Switching off stores unset rather than false, so unset is the single form this method leaves
    // for a line that is not plain.
    item.plain = item.plain.value_or(false) ? std::nullopt : std::optional(true);
    Q_EMIT stateChanged();
    changed();
}

// The result comes from where both ends are now, not from the arrow's own stored rectangle. An
// unset end, or one whose item is gone, gives nullopt.
std::optional<QRectF> CanvasStore::arrowBounds(const CanvasItem &arrow) const
{
    if (!arrow.from || !arrow.to)
        return std::nullopt;
    const qsizetype from = indexOf(*arrow.from);
    const qsizetype to = indexOf(*arrow.to);
    if (from < 0 || to < 0)
        return std::nullopt;
    return unionOf(m_items[from].rect(), m_items[to].rect());
}

// Joining an item to itself or to an unknown id does nothing and leaves no undo step. The reverse
// of an existing arrow is not looked for, so it gets an arrow of its own.
void CanvasStore::connectItems(const QUuid &from, const QUuid &to)
{
    if (from == to)
        return;
    const qsizetype fromIndex = indexOf(from);
    const qsizetype toIndex = indexOf(to);
    if (fromIndex < 0 || toIndex < 0)
        return;
    const QRectF rect = unionOf(m_items[fromIndex].rect(), m_items[toIndex].rect());
    CanvasItem arrow;
    arrow.id = QUuid::createUuid();
    arrow.kind = QStringLiteral("arrow");
    arrow.from = from;
    arrow.to = to;
    arrow.x = rect.x();
    arrow.y = rect.y();
    // Two items can share an edge line or have no extent, so each side is kept at 1 or more.
    arrow.width = std::max(1.0, rect.width());
    arrow.height = std::max(1.0, rect.height());
    clampGeometry(arrow);
    registerUndo(QStringLiteral("Connect"));
    m_items.insert(afterLastFrame(), arrow);
    m_selectedIDs = {arrow.id};
    Q_EMIT stateChanged();
    changed();
}

// Lays items out in rows, separately for each frame and for the items outside frames. New
// positions are collected first and written at the end, so every group is measured on the old
// layout and one undo step covers them all.
void CanvasStore::tidyUp()
{
    QList<qsizetype> movable;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const CanvasItem &item = m_items[i];
        // An empty selection means the whole board; otherwise only selected items move, though any
        // frame on the board can hold them.
        const bool candidate = m_selectedIDs.isEmpty() || m_selectedIDs.contains(item.id);
        if (candidate && !item.isFrame() && !item.isArrow() && !item.isInk())
            movable.append(i);
    }
    if (movable.size() < 2)
        return;
    QList<qsizetype> frames;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].isFrame())
            frames.append(i);
    }
    // Members by the frame that holds them; -1 is the free group.
    QMap<qsizetype, QList<qsizetype>> groups;
    for (const qsizetype i : std::as_const(movable)) {
        qsizetype holder = -1;
        // An item inside several frames goes to the one latest in the list, so it is placed
        // exactly once.
        for (qsizetype f = frames.size() - 1; f >= 0; --f) {
            if (encloses(m_items[frames[f]].rect(), m_items[i].rect())) {
                holder = frames[f];
                break;
            }
        }
        groups[holder].append(i);
    }

    QHash<qsizetype, QPointF> origins;
    for (auto group = groups.begin(); group != groups.end(); ++group) {
        QList<qsizetype> members = group.value();
        const bool free = group.key() < 0;
        // A lone item outside frames has nothing to line up with and stays put, while a lone item
        // in a frame still moves to the frame's top left.
        if (free && members.size() < 2)
            continue;
        // Exact y, then x, is a consistent ordering, unlike readingOrder with its 40-unit rows, so
        // a standard sort can be used. Items at the same spot keep their list order.
        std::stable_sort(members.begin(), members.end(), [this](qsizetype a, qsizetype b) {
            const CanvasItem &p = m_items[a];
            const CanvasItem &q = m_items[b];
            return p.y != q.y ? p.y < q.y : p.x < q.x;
        });
        QPointF start;
        double rowWidth = 0;
        if (free) {
            double area = 0;
            double widest = 0;
            start = QPointF(m_items[members.first()].x, m_items[members.first()].y);
            for (const qsizetype i : std::as_const(members)) {
                const CanvasItem &item = m_items[i];
                start = QPointF(std::min(start.x(), item.x), std::min(start.y(), item.y));
                area += item.width * item.height;
                widest = std::max(widest, item.width);
            }
            // The width follows from the total area, but is never less than the widest item. Four
            // 100 by 100 items give 1.6 * 200 = 320: two take 224, a third would reach 348, so
            // they form two rows of two.
            rowWidth = std::max(1.6 * std::sqrt(area), widest);
        } else {
            const CanvasItem &frame = m_items[group.key()];
            // Items start 24 in from the left and 48 down; taking 48 off the width leaves the same
            // 24 on the right.
            start = QPointF(frame.x + 24, frame.y + 48);
            rowWidth = frame.width - 48;
        }
        const double right = start.x() + rowWidth;
        double cx = start.x();
        double cy = start.y();
        double rowHeight = 0;
        for (const qsizetype i : std::as_const(members)) {
            const CanvasItem &item = m_items[i];
            // The first item of a row is placed even if it is too wide; without the cx test it
            // would wrap again and leave an empty row above it.
            if (cx > start.x() && cx + item.width > right) {
                cy += rowHeight + tidyGap;
                cx = start.x();
                rowHeight = 0;
            }
            origins.insert(i, QPointF(cx, cy));
            cx += item.width + tidyGap;
            rowHeight = std::max(rowHeight, item.height);
        }
    }
    if (origins.isEmpty())
        return;
    registerUndo(QStringLiteral("Tidy Up"));
    // QHash order is arbitrary, which is harmless here because each entry changes only its own
    // item.
    for (auto it = origins.cbegin(); it != origins.cend(); ++it) {
        CanvasItem &item = m_items[it.key()];
        item.x = it.value().x();
        item.y = it.value().y();
        clampGeometry(item);
    }
    Q_EMIT stateChanged();
    changed();
}
