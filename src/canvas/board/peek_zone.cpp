/*
 * Turns a global pointer position into distances from a window's top and right edges, then sorts
 * those distances into zones. Neither function keeps state, so equal input gives equal output.
 */
#include "canvas/board/peek_zone.h"

PeekZone peekZone(const PeekReport &report, bool buttonPressed)
{
    if (report.outside)
        return PeekZone::Away;
    const double top = report.fromTop;
    const double right = report.fromRight;
    if (!buttonPressed && top >= 0 && top < 56 && right >= 0 && right < 72)
        return PeekZone::Corner;
    // A held button lands here even inside the corner: 20 from the top and 30 from the right is
    // then Band, not Corner.
    if (top >= 0 && top <= 90 && right >= 0 && right <= 110)
        return PeekZone::Band;
    return PeekZone::Away;
}

PeekReport peekReport(const QRectF &windowFrame, QPointF pointer)
{
    const double x = pointer.x() - windowFrame.left();
    const double y = pointer.y() - windowFrame.top();
    const double width = windowFrame.width();
    const double height = windowFrame.height();
    const bool inside = x >= 0 && x <= width && y >= 0 && y <= height;
    return {inside ? y : 0, !inside, width - x};
}
