/*
 * Works out where the capsules at the board's bottom edge go, as plain geometry without state. The
 * list given to place is walked once, and each pill looks only at those before it, so the order
 * decides which one gives way. Corner pills are never moved, which is why the tools pill makes
 * room by its scale instead.
 */
#include "canvas/board/bottom_pills.h"

#include <algorithm>

namespace BottomPills {

bool takesPart(OverlaySlot slot)
{
    switch (slot) {
    case OverlaySlot::ZoomPill:
    case OverlaySlot::DrawBar:
    case OverlaySlot::ToolsPill:
    case OverlaySlot::MultiSelectBar:
    case OverlaySlot::ImageZoomPill:
    case OverlaySlot::PresentCounter:
        return true;
    default:
        return false;
    }
}

double toolsPillScale(int boardWidth, int toolsWidth, std::optional<int> zoomWidth)
{
    if (toolsWidth <= 0)
        return 1;
    int room = boardWidth - 2 * cornerInset;
    if (zoomWidth)
        room -= *zoomWidth + gap;
    // On a board 400 wide with a zoom pill of 100, the room is 400 - 28 - 114 = 258, so a 300 wide
    // tools pill gets 0.86. The lower bound keeps the scale positive when no room is left.
    return std::clamp(double(room) / toolsWidth, 0.1, 1.0);
}

namespace {

int preferredBottom(OverlaySlot slot)
{
    switch (slot) {
    case OverlaySlot::ZoomPill:
    case OverlaySlot::ToolsPill:
        return cornerInset;
    case OverlaySlot::DrawBar:
        return drawBarInset;
    default:
        return barInset;
    }
}

// Closer than `gap` on both axes.
bool crowds(const QRect &one, const QRect &other)
{
    return one.marginsAdded(QMargins(gap, gap, gap, gap)).intersects(other);
}

} // namespace

QList<QRect> place(QSize board, const QList<Pill> &pills)
{
    QList<QRect> placed;
    for (const Pill &pill : pills) {
        const QSize size = pill.surface;
        int x = (board.width() - size.width()) / 2;
        if (pill.slot == OverlaySlot::ToolsPill)
            x = cornerInset;
        else if (pill.slot == OverlaySlot::ZoomPill)
            x = board.width() - cornerInset - size.width();
        const auto at
            = [&](int bottom) { return QRect(QPoint(x, board.height() - bottom - size.height()), size); };
        QRect rect = at(preferredBottom(pill.slot));
        const bool corner = pill.slot == OverlaySlot::ToolsPill || pill.slot == OverlaySlot::ZoomPill;
        // Lifted above whatever it would crowd, again until nothing below is in the way.
        for (bool moved = !corner; moved;) {
            moved = false;
            for (const QRect &other : std::as_const(placed)) {
                if (crowds(rect, other)) {
                    // Over a pill 30 high in the corner of a 600 high board, whose top is at 556,
                    // the bottom becomes 600 - 556 + 18 = 62. As lift exceeds gap, each move goes
                    // up and clears that pill, so the loop ends.
                    rect = at(board.height() - other.top() + lift);
                    moved = true;
                }
            }
        }
        placed.append(rect);
    }
    return placed;
}

} // namespace BottomPills
