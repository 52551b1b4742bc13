#include "canvas/board/arrows_layer.h"

#include "canvas/model/stroke_geometry.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <ranges>

ArrowsLayer::ArrowsLayer(const BoardState &state)
    : m_selected(state.selectedIDs)
{
    for (const CanvasItem &item : state.items) {
        if (!m_rects.contains(item.id))
            m_rects.insert(item.id, state.drafts.value(item.id, item.rect()));
        if (item.kind == QLatin1String("arrow"))
            m_arrows.append(item);
    }
}

std::optional<QRectF> ArrowsLayer::screenRect(const std::optional<QUuid> &id, const ViewState &view) const
{
    if (!id)
        return std::nullopt;
    const auto found = m_rects.constFind(*id);
    if (found == m_rects.cend())
        return std::nullopt;
    return view.toView(*found);
}

QList<ArrowsLayer::Arrow> ArrowsLayer::arrows(const ViewState &view) const
{
    QList<Arrow> arrows;
    for (const CanvasItem &item : m_arrows) {
        const auto a = screenRect(item.from, view);
        const auto b = screenRect(item.to, view);
        if (!a || !b)
            continue;
        arrows.append({item.id, arrowEndpoint(*a, b->center()), arrowEndpoint(*b, a->center()),
            !item.plain.value_or(false), m_selected.contains(item.id)});
    }
    return arrows;
}

std::optional<QUuid> ArrowsLayer::arrowAt(QPointF point, const ViewState &view) const
{
    for (const Arrow &arrow : arrows(view) | std::views::reverse) {
        if (hitBand(arrow).contains(point))
            return arrow.id;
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

void ArrowsLayer::paint(QPainter &painter, const QList<Arrow> &arrows, const QColor &primary)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Arrow &arrow : arrows) {
        QColor color = primary;
        color.setAlphaF(arrow.selected ? 0.95f : 0.7f);
        QPen pen(color, arrow.selected ? 2.5 : 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        pen.setMiterLimit(10);
        painter.strokePath(ArrowShape {arrow.from, arrow.to, arrow.head}.path(), pen);
    }
    painter.restore();
}

QStringList ArrowsLayer::menuTitles(bool plain)
{
    return {QStringLiteral("Reverse"),
        plain ? QStringLiteral("Show as Arrow") : QStringLiteral("Show as Line"), QStringLiteral("Delete")};
}
