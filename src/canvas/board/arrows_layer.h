#pragma once

#include "canvas/board/board_layers.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <optional>

class QPainter;

// Every arrow of a canvas, drawn between the borders of the two items it joins with a 6-point
// gap at every zoom, and its 14-point hit band. Arrows are never culled from the layout.
class ArrowsLayer
{
public:
    struct Arrow
    {
        QUuid id;
        QPointF from; // board points
        QPointF to;
        bool head = true;
        bool selected = false;

        bool operator==(const Arrow &) const = default;
    };

    // Indexes the items' rectangles once; arrows whose ends are missing are left out.
    explicit ArrowsLayer(const BoardState &state);
    // Takes a newer state; the index is built again only when the items changed, so that each
    // step of a drag, which changes only the drafts, costs no more than its arrows. The still
    // arrows' ends are kept while the items, the selection, the drafted items and the view stay.
    void follow(const BoardState &state);

    // Which arrows to list: all, those with an end on a drafted item, or the others.
    enum class Ends { Any, Moving, Still };
    QList<Arrow> arrows(const ViewState &view, Ends ends = Ends::Any) const;
    std::optional<QRectF> screenRect(const std::optional<QUuid> &id, const ViewState &view) const;
    // The arrow under the point, topmost first.
    std::optional<QUuid> arrowAt(QPointF point, const ViewState &view) const;

    static QPainterPath hitBand(const Arrow &arrow);
    // Where painting the arrow may touch, head and pen included.
    static QRectF paintedRect(const Arrow &arrow);
    // Arrows wholly outside the painter's clip are skipped.
    static void paint(QPainter &painter, const QList<Arrow> &arrows, const QColor &primary);
    // The menu of an arrow: "Reverse", "Show as Arrow" or "Show as Line", then "Delete".
    static QStringList menuTitles(bool plain);

private:
    // An arrow with the stored rectangles of the items it joins, looked up once.
    struct Link
    {
        QUuid id;
        QUuid from;
        QUuid to;
        QRectF fromRect;
        QRectF toRect;
        bool head = true;
    };

    QRectF liveRect(const QUuid &id, const QRectF &stored) const { return m_drafts.value(id, stored); }
    Arrow arrowOf(const Link &link, const ViewState &view) const;
    // Every arrow at the view, the still ones kept from the last call at the same view.
    const QList<Arrow> &arrowsAt(const ViewState &view) const;

    QList<CanvasItem> m_items; // what the index was built from
    QList<Link> m_links;
    QHash<QUuid, QRectF> m_rects; // stored rectangles, the first item of an id winning
    QHash<QUuid, QRectF> m_drafts;
    QSet<QUuid> m_selected;
    QList<qsizetype> m_moving; // the links with a drafted end
    mutable std::optional<ViewState> m_keptView; // the view m_kept was worked out at
    mutable QList<Arrow> m_kept; // one per link, in its order; the moving ones refreshed on each call
};
