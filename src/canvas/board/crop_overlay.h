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

// The crop of the picture being cropped: the picture dimmed outside the crop rectangle, its
// frame with a thirds grid, and eight handles that move its edges within the picture.
class CropOverlay
{
public:
    using Handle = OverlayHandle;
    static const QList<Handle> &handles() { return OverlayHandles::all(); }
    static constexpr double dragDistance = 10;
    // The least part of the picture's width or height kept between two edges.
    static constexpr double minimumUnit = 0.05;

    // `cropUnit` is the crop as a rectangle in unit coordinates of the picture's frame.
    CropOverlay(const BoardState &state, const ViewState &view, const QRectF &cropUnit);

    QRectF pictureRect() const { return m_picture; }
    QRectF cropRect() const;
    QPointF point(Handle handle) const;
    // Handles are their case number plus one.
    std::optional<HitTarget> hit(QPointF point) const;
    void paint(QPainter &painter) const;

    // The crop after dragging a handle by `translation` board points from `start`.
    static QRectF draggedUnit(
        Handle handle, const QRectF &start, QPointF translation, const QRectF &pictureRect);
    // Where the bar of "Cancel" and "Crop" is centred on a board of that size.
    static QPointF barCentre(const QRectF &pictureRect, QSizeF boardSize);

private:
    QRectF m_picture;
    QRectF m_unit;
};
