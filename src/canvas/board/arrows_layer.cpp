#include "canvas/board/arrows_layer.h"

#include "canvas/model/stroke_geometry.h"

#include <QPainter>
#include <QPainterPathStroker>

ArrowsLayer::ArrowsLayer(const BoardState &state)
{
    follow(state);
}

void ArrowsLayer::follow(const BoardState &state)
{
    m_drafts = state.drafts;
    m_selected = state.selectedIDs;
    if (m_items.isSharedWith(state.items))
        return;
    m_items = state.items;
    m_rects.clear();
    m_rects.reserve(m_items.size());
    for (const CanvasItem &item : std::as_const(m_items)) {
        if (!m_rects.contains(item.id))
            m_rects.insert(item.id, item.rect());
    }
    m_links.clear();
    for (const CanvasItem &item : std::as_const(m_items)) {
        if (item.kind != QLatin1String("arrow") || !item.from || !item.to)
            continue;
        const auto from = m_rects.constFind(*item.from);
        const auto to = m_rects.constFind(*item.to);
        if (from != m_rects.cend() && to != m_rects.cend())
            m_links.append({item.id, *item.from, *item.to, *from, *to, !item.plain.value_or(false)});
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

QList<ArrowsLayer::Arrow> ArrowsLayer::arrows(const ViewState &view, Ends ends) const
{
    QList<Arrow> arrows;
    arrows.reserve(m_links.size());
    for (const Link &link : m_links) {
        if (ends != Ends::Any
            && (m_drafts.contains(link.from) || m_drafts.contains(link.to)) != (ends == Ends::Moving))
            continue;
        const QRectF a = view.toView(liveRect(link.from, link.fromRect));
        const QRectF b = view.toView(liveRect(link.to, link.toRect));
        arrows.append({link.id, arrowEndpoint(a, b.center()), arrowEndpoint(b, a.center()), link.head,
            m_selected.contains(link.id)});
    }
    return arrows;
}

std::optional<QUuid> ArrowsLayer::arrowAt(QPointF point, const ViewState &view) const
{
    const QList<Arrow> all = arrows(view);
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
    band.setFillRule(Qt::WindingFill);
    return band;
}

QRectF ArrowsLayer::paintedRect(const Arrow &arrow)
{
    // A head reaches its length beyond the shaft's end, a stroke half the widest pen beyond that.
    const double reach = ArrowShape::headLength + 2;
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
