/*
 * Places the crop rectangle and its handles in view coordinates, draws them, finds the handle
 * under a point and computes the crop after a drag. The crop is held as fractions of the picture;
 * drawing and hit testing both go through cropRect() and point(), so they agree at any zoom. An
 * overlay is a snapshot of one view, while the drag and bar helpers are static and work from their
 * arguments.
 */
#include "canvas/board/crop_overlay.h"

#include "canvas/model/canvas_colors.h"
#include "ui/card_shadow.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

using Handle = CropOverlay::Handle;
using namespace OverlayHandles;

QSizeF handleSize(Handle h)
{
    if (h == Handle::Left || h == Handle::Right)
        return {5, 22};
    if (h == Handle::Top || h == Handle::Bottom)
        return {22, 5};
    return {12, 12};
}

} // namespace

CropOverlay::CropOverlay(const BoardState &state, const ViewState &view, const QRectF &cropUnit)
    : m_picture(view.toView(state.cropFrame))
    , m_unit(cropUnit)
{
}

// A picture at left 100 and 400 wide with a unit crop from 0.25, 0.5 wide, gives a crop at left
// 200, 200 wide.
QRectF CropOverlay::cropRect() const
{
    const QRectF &p = m_picture;
    return QRectF(p.left() + m_unit.left() * p.width(), p.top() + m_unit.top() * p.height(),
        m_unit.width() * p.width(), m_unit.height() * p.height());
}

QPointF CropOverlay::point(Handle h) const
{
    const QRectF r = cropRect();
    const double x = onLeft(h) ? r.left() : onRight(h) ? r.right() : r.center().x();
    const double y = onTop(h) ? r.top() : onBottom(h) ? r.bottom() : r.center().y();
    return {x, y};
}

std::optional<HitTarget> CropOverlay::hit(QPointF p) const
{
    // Where squares overlap the later handle lies on top.
    for (auto h = handles().crbegin(); h != handles().crend(); ++h) {
        // The target is 28 points square, larger than the drawn handle, so the thin edge handles
        // are easy to grab.
        if (QRectF(point(*h) - QPointF(14, 14), QSizeF(28, 28)).contains(p))
            return HitTarget {HitTarget::Layer::CropOverlay, std::nullopt, int(*h) + 1};
    }
    return std::nullopt;
}

void CropOverlay::paint(QPainter &painter) const
{
    const QRectF crop = cropRect();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath dimming;
    // Odd-even filling leaves the crop clear, because it lies inside both rectangles.
    dimming.setFillRule(Qt::OddEvenFill);
    dimming.addRect(m_picture);
    dimming.addRect(crop);
    painter.fillPath(dimming, withOpacity(Qt::black, 0.55));

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1.5));
    // Inset by half the pen's width, so the frame stays within the crop.
    painter.drawRect(crop.adjusted(0.75, 0.75, -0.75, -0.75));
    painter.setPen(QPen(withOpacity(Qt::white, 0.35), 0.5));
    for (const int k : {1, 2}) {
        const double x = crop.left() + crop.width() * k / 3;
        const double y = crop.top() + crop.height() * k / 3;
        painter.drawLine(QPointF(x, crop.top()), QPointF(x, crop.bottom()));
        painter.drawLine(QPointF(crop.left(), y), QPointF(crop.right(), y));
    }

    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    for (const Handle h : handles()) {
        const QSizeF size = handleSize(h);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(point(h) - QPointF(size.width() / 2, size.height() / 2), size), 2, 2);
        CardShadow {true, 0.4, 2, 0}.paint(painter, shape, ratio);
        painter.fillPath(shape, Qt::white);
    }
    painter.restore();
}

// Moves just the edges the handle touches, and stops them at the picture's border and at
// minimumUnit from the opposite edge. With a crop from 0.2 to 0.8 on a picture 400 wide, dragging
// Left by 100 gives 0.45; dragging it by 300 would give 0.95 and stops at 0.75.
QRectF CropOverlay::draggedUnit(Handle h, const QRectF &u0, QPointF translation, const QRectF &p)
{
    const double dx = translation.x() / std::max(1.0, p.width());
    const double dy = translation.y() / std::max(1.0, p.height());
    double minX = u0.left();
    double minY = u0.top();
    double maxX = u0.right();
    double maxY = u0.bottom();
    if (onLeft(h))
        minX = std::min(u0.right() - minimumUnit, std::max(0.0, u0.left() + dx));
    if (onRight(h))
        maxX = std::max(minX + minimumUnit, std::min(1.0, u0.right() + dx));
    if (onTop(h))
        minY = std::min(u0.bottom() - minimumUnit, std::max(0.0, u0.top() + dy));
    if (onBottom(h))
        maxY = std::max(minY + minimumUnit, std::min(1.0, u0.bottom() + dy));
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

// Sits 34 below the picture, but at least 30 above the board's bottom and 90 from its sides. On a
// board narrower than 180 both side limits become 90, so x is 90.
QPointF CropOverlay::barCentre(const QRectF &p, QSizeF size)
{
    return {std::min(std::max(90.0, size.width() - 90), std::max(90.0, p.center().x())),
        std::min(size.height() - 30, p.bottom() + 34)};
}
