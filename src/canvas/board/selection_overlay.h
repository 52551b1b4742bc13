#pragma once

#include "canvas/board/board_hit_test.h"
#include "canvas/board/board_layers.h"
#include "canvas/board/overlay_handle.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

class QPainter;

// The box, eight handles and "Move" badge of the one selected item: the handles resize it
// (corners keep its proportions unless Shift is held), the badge moves it with its group
// and, for a frame, the items on it.
class SelectionOverlay
{
public:
    using Handle = OverlayHandle;
    static const QList<Handle> &handles() { return OverlayHandles::all(); }
    // Hit parts: handles are their case number plus one, the badge this.
    static constexpr int badgePart = 100;
    static constexpr double dragDistance = 10;
    static constexpr double minimumSide = 30;

    SelectionOverlay(const CanvasItem &item, const BoardState &state, const ViewState &view);

    QRectF screenRect() const { return m_screen; }
    QPointF point(Handle handle) const;
    QRectF badgeRect() const;
    std::optional<HitTarget> hit(QPointF point) const;
    void paint(QPainter &painter, const QColor &accent, const QColor &primary, bool dark) const;

    // The item's new rectangle for a handle drag; `stored` is the item's stored rectangle.
    static QRectF resizedRect(
        Handle handle, bool stretch, QPointF translation, const QRectF &stored, double zoom);

private:
    CanvasItem m_item;
    QRectF m_screen;
};
