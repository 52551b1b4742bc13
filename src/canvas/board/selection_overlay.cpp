/*
 * Places, hit-tests and paints the frame around one item, and computes the rectangle that a handle
 * drag leads to. Everything drawn or hit derives from one view-space rectangle fixed at
 * construction, with point() and badgeRect() shared by hit() and paint() so that both agree on
 * positions. resizedRect() is separate from that: it is static and works in the item's own units,
 * dividing the drag by the zoom.
 */
#include "canvas/board/selection_overlay.h"

#include "canvas/model/canvas_colors.h"
#include "platform/symbol_images.h"
#include "ui/card_shadow.h"
#include "ui/glass_surface.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

using Handle = SelectionOverlay::Handle;
using namespace OverlayHandles;

// Corners get a 13 by 13 square, later drawn as a circle; side handles get a bar lying along their
// edge. These are the visible sizes, smaller than the areas hit() accepts.
QRectF handleShape(Handle h, QPointF centre)
{
    QSizeF size(13, 13);
    if (h == Handle::Left || h == Handle::Right)
        size = QSizeF(6, 22);
    else if (h == Handle::Top || h == Handle::Bottom)
        size = QSizeF(22, 6);
    return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

// Half the shorter side as radius gives fully round ends whether the bar stands or lies.
QPainterPath capsule(const QRectF &r)
{
    QPainterPath path;
    const double radius = std::min(r.width(), r.height()) / 2;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// Shared by the width measurement and the drawing, so the badge always fits its word.
const QString moveText = QStringLiteral("Move");

QFont badgeFont()
{
    QFont font;
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

// A draft rectangle takes precedence over the item's own, so the box follows a drag that is not
// yet stored. The conversion happens once, so a change of item, draft or view needs a new overlay.
SelectionOverlay::SelectionOverlay(const CanvasItem &item, const BoardState &state, const ViewState &view)
    : m_item(item)
    , m_screen(view.toView(state.drafts.value(item.id, item.rect())))
{
}

// A handle on neither side of an axis sits at its middle: for a box from (100, 100) to (300, 200),
// Right is at (300, 150).
QPointF SelectionOverlay::point(Handle h) const
{
    const double x = onLeft(h) ? m_screen.left() : onRight(h) ? m_screen.right() : m_screen.center().x();
    const double y = onTop(h) ? m_screen.top() : onBottom(h) ? m_screen.bottom() : m_screen.center().y();
    return QPointF(x, y);
}

QRectF SelectionOverlay::badgeRect() const
{
    // Symbol 13, gap 5 and 12 of padding at either end; paint() lays the content out with the same
    // numbers.
    const double width = QFontMetricsF(badgeFont()).horizontalAdvance(moveText) + 13 + 5 + 24;
    // The badge's centre lies 28 below the box, so its top edge is 14 below it.
    return QRectF(m_screen.center().x() - width / 2, m_screen.bottom() + 28 - 14, width, 28);
}

std::optional<HitTarget> SelectionOverlay::hit(QPointF p) const
{
    // Tested before the handles: the squares of the bottom handles reach 15 below the box and the
    // badge starts at 14, so in the overlap the badge wins.
    if (capsule(badgeRect()).contains(p))
        return HitTarget {HitTarget::Layer::SelectionOverlay, m_item.id, badgePart};
    // Where squares overlap the later handle lies on top.
    for (auto h = handles().crbegin(); h != handles().crend(); ++h) {
        // A 30 by 30 square round the handle's point, so that a bar 6 wide is still easy to grab.
        if (QRectF(point(*h) - QPointF(15, 15), QSizeF(30, 30)).contains(p))
            return HitTarget {HitTarget::Layer::SelectionOverlay, m_item.id, int(*h) + 1};
    }
    return std::nullopt;
}

void SelectionOverlay::paint(QPainter &painter, const QColor &accent, const QColor &primary, bool dark) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(accent, 1));
    painter.setBrush(Qt::NoBrush);
    // Inset by half the pen's width, which keeps the line inside the box.
    painter.drawRect(m_screen.adjusted(0.5, 0.5, -0.5, -0.5));
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    for (const Handle h : handles()) {
        const QRectF shape = handleShape(h, point(h));
        const QPainterPath path = isCorner(h) ? [&] {
            QPainterPath circle;
            circle.addEllipse(shape);
            return circle;
        }()
                                               : capsule(shape);
        // The shadow goes first so that the white fill covers its middle.
        CardShadow {true, 0.35, 3, 1}.paint(painter, path, ratio);
        painter.fillPath(path, Qt::white);
        painter.strokePath(isCorner(h) ? [&] {
            QPainterPath circle;
            circle.addEllipse(shape.adjusted(0.25, 0.25, -0.25, -0.25));
            return circle;
        }()
                                       : capsule(shape.adjusted(0.25, 0.25, -0.25, -0.25)),
            QPen(withOpacity(Qt::black, 0.12), 0.5));
    }
    const QRectF badge = badgeRect();
    const QPainterPath pill = capsule(badge);
    CardShadow {true, 0.18, 8, 3}.paint(painter, pill, ratio);
    const SurfaceColors colors = surfaceColors(dark, false);
    painter.fillPath(pill, colors.fill);
    painter.strokePath(pill, QPen(colors.hairline, 1));
    const QRectF symbol(badge.left() + 12, badge.top(), 13, badge.height());
    SymbolImages::draw(
        painter, symbol, QStringLiteral("arrow.up.and.down.and.arrow.left.and.right"), 13, primary);
    painter.setFont(badgeFont());
    painter.setPen(primary);
    painter.drawText(
        QRectF(symbol.right() + 5, badge.top(), badge.right() - 12 - symbol.right() - 5, badge.height()),
        Qt::AlignVCenter | Qt::AlignLeft, moveText);
    painter.restore();
}

QRectF SelectionOverlay::resizedRect(
    Handle h, bool stretch, QPointF translation, const QRectF &r, double zoom)
{
    // The drag comes in view units: 50 at zoom 2 moves the edge by 25. The zoom must not be zero.
    const double dx = translation.x() / zoom;
    const double dy = translation.y() / zoom;
    double w = r.width();
    double hgt = r.height();
    if (onRight(h))
        w = r.width() + dx;
    if (onLeft(h))
        w = r.width() - dx;
    if (onBottom(h))
        hgt = r.height() + dy;
    if (onTop(h))
        hgt = r.height() - dy;
    // Clamped before the proportions are applied, so the side derived below can still come out
    // shorter than this.
    w = std::max(w, minimumSide);
    hgt = std::max(hgt, minimumSide);
    // The side with the larger relative change leads. Dragging the bottom right corner of 200 by
    // 100 by (40, 10) gives 240 by 110, changes of 0.2 and 0.1, so the height becomes 240 / 2 =
    // 120. A rectangle with an empty side has no ratio to keep.
    if (isCorner(h) && !stretch && r.width() > 0 && r.height() > 0) {
        const double a = r.width() / r.height();
        const double rw = std::abs(w - r.width()) / r.width();
        const double rh = std::abs(hgt - r.height()) / r.height();
        if (rw > rh)
            hgt = w / a;
        else
            w = hgt * a;
        // Kept to the least size the store keeps, so that the opposite corner stays put.
        w = std::max(w, 1.0);
        hgt = std::max(hgt, 1.0);
    }
    // Placed from the final size so that the opposite edge stays fixed. With edges at 100 and 300,
    // moving the left one by 190 leaves 10, raised to 30, and x becomes 270.
    const double x = onLeft(h) ? r.right() - w : r.left();
    const double y = onTop(h) ? r.bottom() - hgt : r.top();
    return QRectF(x, y, w, hgt);
}
