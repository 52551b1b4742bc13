/*
 * Turns a canvas's arrow items into drawable arrows with end points in board points, and finds the
 * one under a pointer. follow() takes each state and indexes rectangles and links. arrows() and
 * arrowAt() read that index through a cache that is valid for one view. Drafted rectangles
 * override stored ones at read time, so a drag step recomputes only the links listed in m_moving.
 * The static methods work on finished Arrow values and touch no state.
 */
#include "canvas/board/arrows_layer.h"

#include "canvas/model/stroke_geometry.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>

ArrowsLayer::ArrowsLayer(const BoardState &state)
{
    follow(state);
}

void ArrowsLayer::follow(const BoardState &state)
{
    // Compares shared storage, not contents: an equal but separately built list still causes a
    // rebuild. Holding m_items keeps that storage alive for the next comparison.
    const bool sameItems = m_items.isSharedWith(state.items);
    // Compares the drafted ids only, and must run before m_drafts is replaced below. Changed
    // rectangles under the same ids leave the still arrows as they were.
    const bool sameDrafted = sameItems && m_drafts.size() == state.drafts.size()
        && std::all_of(state.drafts.keyBegin(), state.drafts.keyEnd(),
            [this](const QUuid &id) { return m_drafts.contains(id); });
    // Kept arrows carry their selected flag, so a new selection outdates them as much as new links
    // do.
    if (!sameDrafted || m_selected != state.selectedIDs)
        m_keptView.reset();
    m_drafts = state.drafts;
    m_selected = state.selectedIDs;
    if (!sameItems) {
        m_items = state.items;
        m_rects.clear();
        m_rects.reserve(m_items.size());
        for (const CanvasItem &item : std::as_const(m_items)) {
            if (!m_rects.contains(item.id))
                m_rects.insert(item.id, item.rect());
        }
        m_links.clear();
        // A second pass, since an arrow may stand in the list before the items it joins.
        for (const CanvasItem &item : std::as_const(m_items)) {
            if (item.kind != QLatin1String("arrow") || !item.from || !item.to)
                continue;
            const auto from = m_rects.constFind(*item.from);
            const auto to = m_rects.constFind(*item.to);
            if (from != m_rects.cend() && to != m_rects.cend())
                m_links.append({item.id, *item.from, *item.to, *from, *to, !item.plain.value_or(false)});
        }
    }
    if (sameDrafted)
        return;
    // Filled in rising link order, which the walk in arrows() relies on.
    m_moving.clear();
    for (qsizetype i = 0; i < m_links.size(); ++i) {
        if (m_drafts.contains(m_links[i].from) || m_drafts.contains(m_links[i].to))
            m_moving.append(i);
    }
}

std::optional<QRectF> ArrowsLayer::screenRect(const std::optional<QUuid> &id, const ViewState &view) const
{
    if (!id)
        return std::nullopt;
    const auto found = m_rects.constFind(*id);
    if (found == m_rects.cend())
        return std::nullopt;
    return view.toView(liveRect(*id, *found));
}

ArrowsLayer::Arrow ArrowsLayer::arrowOf(const Link &link, const ViewState &view) const
{
    // Converted to the view before the ends are worked out, so the gap to the border does not
    // scale with the zoom. Each end aims at the other item's centre.
    const QRectF a = view.toView(liveRect(link.from, link.fromRect));
    const QRectF b = view.toView(liveRect(link.to, link.toRect));
    return {link.id, arrowEndpoint(a, b.center()), arrowEndpoint(b, a.center()), link.head,
        m_selected.contains(link.id)};
}

const QList<ArrowsLayer::Arrow> &ArrowsLayer::arrowsAt(const ViewState &view) const
{
    if (m_keptView != view) {
        m_kept.clear();
        m_kept.reserve(m_links.size());
        for (const Link &link : m_links)
            m_kept.append(arrowOf(link, view));
        m_keptView = view;
        return m_kept;
    }
    // The indexes fit m_kept because follow() drops the kept view whenever the links or the
    // drafted ids change.
    for (const qsizetype i : m_moving)
        m_kept[i] = arrowOf(m_links[i], view);
    return m_kept;
}

QList<ArrowsLayer::Arrow> ArrowsLayer::arrows(const ViewState &view, Ends ends) const
{
    if (ends == Ends::Moving) {
        QList<Arrow> moving;
        moving.reserve(m_moving.size());
        for (const qsizetype i : m_moving)
            moving.append(arrowOf(m_links[i], view));
        return moving;
    }
    const QList<Arrow> &all = arrowsAt(view);
    if (ends == Ends::Any || m_moving.isEmpty())
        return all;
    QList<Arrow> still;
    still.reserve(all.size() - m_moving.size());
    // Walks both lists together: with five links and m_moving {1, 3}, the arrows 0, 2 and 4
    // remain.
    qsizetype next = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (next < m_moving.size() && m_moving[next] == i)
            ++next;
        else
            still.append(all[i]);
    }
    return still;
}

std::optional<QUuid> ArrowsLayer::arrowAt(QPointF point, const ViewState &view) const
{
    const QList<Arrow> all = arrows(view);
    // Backwards, because paint() draws later arrows over earlier ones.
    for (auto arrow = all.crbegin(); arrow != all.crend(); ++arrow) {
        if (hitBand(*arrow).contains(point))
            return arrow->id;
    }
    return std::nullopt;
}

QPainterPath ArrowsLayer::hitBand(const Arrow &arrow)
{
    // The head always counts, so a plain line is as easy to hit as an arrow.
    QPainterPathStroker stroker;
    stroker.setWidth(14);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    QPainterPath band = stroker.createStroke(ArrowShape {arrow.from, arrow.to, true}.path());
    // Winding keeps a point inside where the outlines of shaft and head overlap; odd-even filling
    // could leave holes there.
    band.setFillRule(Qt::WindingFill);
    return band;
}

QRectF ArrowsLayer::paintedRect(const Arrow &arrow)
{
    // A head reaches its length beyond the shaft's end, a stroke half the widest pen beyond that.
    const double reach = ArrowShape::headLength + 2;
    // An arrow from (100, 50) to (20, 50) normalizes to x 20, width 80, height 0. The margin also
    // gives it the height that intersects() needs to report a hit.
    return QRectF(arrow.from, arrow.to).normalized().adjusted(-reach, -reach, reach, reach);
}

void ArrowsLayer::paint(QPainter &painter, const QList<Arrow> &arrows, const QColor &primary)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const std::optional<QRectF> clip
        = painter.hasClipping() ? std::optional(painter.clipBoundingRect()) : std::nullopt;
    for (const Arrow &arrow : arrows) {
        if (clip && !paintedRect(arrow).intersects(*clip))
            continue;
        const QPainterPath path = ArrowShape {arrow.from, arrow.to, arrow.head}.path();
        QColor color = primary;
        color.setAlphaF(arrow.selected ? 0.95f : 0.7f);
        QPen pen(color, arrow.selected ? 2.5 : 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        pen.setMiterLimit(10);
        painter.strokePath(path, pen);
    }
    painter.restore();
}

QStringList ArrowsLayer::menuTitles(bool plain)
{
    return {QStringLiteral("Reverse"),
        plain ? QStringLiteral("Show as Arrow") : QStringLiteral("Show as Line"), QStringLiteral("Delete")};
}
