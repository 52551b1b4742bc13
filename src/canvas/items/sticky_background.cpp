/*
 * Draws the paper of a card as painter paths: a sheet with a folded corner, or a rounded sheet
 * that may carry rule lines or a strip of tape. The geometry is worked out by separate functions
 * that paint nothing, and `paint` combines them according to the style. Sizes are multiplied by
 * the zoom, apart from the border of the tape and the lower limit on line width.
 */
#include "canvas/items/sticky_background.h"

#include "canvas/model/canvas_colors.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

QPainterPath roundedPaper(const QRectF &rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

QPainterPath foldedCardPath(const QRectF &r, double fold)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right(), r.top());
    path.lineTo(r.right(), r.bottom() - fold);
    path.lineTo(r.right() - fold, r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    return path;
}

// Shares its slanted edge with the cut of `foldedCardPath`, so both need the same rectangle and
// fold to meet without a gap.
QPainterPath foldFlapPath(const QRectF &r, double fold)
{
    QPainterPath path;
    path.moveTo(r.right(), r.bottom() - fold);
    path.lineTo(r.right() - fold, r.bottom() - fold);
    path.lineTo(r.right() - fold, r.bottom());
    path.closeSubpath();
    return path;
}

// The subpaths stay open, so this is meant for stroking. In a 20 x 20 rectangle at the origin the
// lines run from (20, 7) to (7, 20) and from (20, 15) to (15, 20).
QPainterPath resizeGripPath(const QRectF &r)
{
    QPainterPath path;
    path.moveTo(r.right(), r.top() + 0.35 * r.height());
    path.lineTo(r.left() + 0.35 * r.width(), r.bottom());
    path.moveTo(r.right(), r.top() + 0.75 * r.height());
    path.lineTo(r.left() + 0.75 * r.width(), r.bottom());
    return path;
}

QList<double> StickyBackground::ruleLines(double height) const
{
    QList<double> lines;
    // Counted, not summed, so that rounding never adds or drops a line.
    for (int i = 0;; ++i) {
        const double y = (40 + 22.6 * i) * zoom;
        // Lines keep clear of the last 8 units: at zoom 1 a height of 100 gives 40, 62.6 and 85.2,
        // as 107.8 is past 92. The negated comparison also ends the loop when a value is NaN.
        if (!(y < height - 8 * zoom) || !std::isfinite(y))
            break;
        lines.append(y);
    }
    return lines;
}

double StickyBackground::lineWidth() const
{
    // Follows the zoom down to half a unit, so lines stay visible on a small card: zoom 0.25 still
    // gives 0.5.
    return std::max(zoom, 0.5);
}

QRectF StickyBackground::tapeRect(const QRectF &card) const
{
    // At zoom 1, on a card 200 wide at the origin, the strip spans 63 to 137 across and -9 to 11
    // down.
    const QSizeF size(74 * zoom, 20 * zoom);
    // Aligned to the top edge like the paper, then lifted so that it straddles the edge.
    return QRectF(QPointF(card.center().x() - size.width() / 2, card.top() - 9 * zoom), size);
}

void StickyBackground::paint(QPainter &painter, const QRectF &rect) const
{
    const double z = zoom;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // An unset style matches none of these names and leaves the plain rounded paper.
    if (style == QLatin1String("fold")) {
        const double fold = 26 * z;
        painter.fillPath(foldedCardPath(rect, fold), fill);
        painter.fillPath(foldFlapPath(rect, fold), withOpacity(Qt::black, 0.22));
        // This early return needs its own restore to balance the save above.
        painter.restore();
        return;
    }
    const QPainterPath paper = roundedPaper(rect, 6 * z);
    painter.fillPath(paper, fill);
    if (style == QLatin1String("lined")) {
        // Keeps the lines inside the rounded corners while respecting the clip the caller has set.
        painter.setClipPath(paper, Qt::IntersectClip);
        painter.setPen(QPen(withOpacity(light ? Qt::black : Qt::white, 0.14), lineWidth()));
        for (const double y : ruleLines(rect.height()))
            painter.drawLine(QPointF(rect.left(), rect.top() + y), QPointF(rect.right(), rect.top() + y));
        painter.setPen(QPen(withOpacity(light ? Qt::red : Qt::white, 0.3), lineWidth()));
        painter.drawLine(
            QPointF(rect.left() + 16 * z, rect.top()), QPointF(rect.left() + 16 * z, rect.bottom()));
    } else if (style == QLatin1String("tape")) {
        const QRectF tape = tapeRect(rect);
        // Moving the origin to the centre of the tape first makes the strip turn about its own
        // middle, which is why its rectangle is rebuilt around zero.
        painter.translate(tape.center());
        painter.rotate(-4);
        const QRectF local(-tape.width() / 2, -tape.height() / 2, tape.width(), tape.height());
        const QPainterPath strip = roundedPaper(local, 2 * z);
        painter.fillPath(strip, withOpacity(Qt::white, light ? 0.85 : 0.42));
        // A border inside the bounds: half the pen width in from the edge.
        painter.strokePath(roundedPaper(local.adjusted(0.25, 0.25, -0.25, -0.25), 2 * z),
            QPen(withOpacity(Qt::black, 0.08), 0.5));
    }
    painter.restore();
}
