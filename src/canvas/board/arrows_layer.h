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
// gap at every zoom, and its 14-point hit band. Arrows are never culled.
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

    // Indexes the items' live rectangles once; arrows whose ends are missing are left out.
    explicit ArrowsLayer(const BoardState &state);

    QList<Arrow> arrows(const ViewState &view) const;
    std::optional<QRectF> screenRect(const std::optional<QUuid> &id, const ViewState &view) const;
    // The arrow under the point, topmost first.
    std::optional<QUuid> arrowAt(QPointF point, const ViewState &view) const;

    static QPainterPath hitBand(const Arrow &arrow);
    static void paint(QPainter &painter, const QList<Arrow> &arrows, const QColor &primary);
    // The menu of an arrow: "Reverse", "Show as Arrow" or "Show as Line", then "Delete".
    static QStringList menuTitles(bool plain);

private:
    QList<CanvasItem> m_arrows;
    QHash<QUuid, QRectF> m_rects;
    QSet<QUuid> m_selected;
};
