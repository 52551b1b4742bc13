#pragma once

#include "canvas/board/overlay_table.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <optional>

// The pills along the board's bottom edge share it: the tools pill in the left corner, the zoom
// pill in the right one, the bars centred between them, and the draw bar above those. Each is
// placed by its surface, the visible capsule.
namespace BottomPills {

constexpr int cornerInset = 14;
constexpr int barInset = 16;
constexpr int drawBarInset = 64;
// Kept free beside a pill: its shadow reaches that far and takes the pointer there.
constexpr int gap = 14;
// From the top of what a bar clears to its own bottom: a bar lifted over the corner pills sits
// 62 pt above the bottom edge.
constexpr int lift = 18;

// The overlays that take part, bottom to top.
bool takesPart(OverlaySlot slot);

// The scale the tools pill is drawn at: whole unless the zoom pill leaves it less room.
double toolsPillScale(int boardWidth, int toolsWidth, std::optional<int> zoomWidth);

struct Pill
{
    OverlaySlot slot;
    QSize surface;
};

// The surfaces in board points, in the order given: the corner pills in their corners, then each
// bar centred at its own distance from the bottom edge, lifted above every pill already placed
// that it would come within `gap` of.
QList<QRect> place(QSize board, const QList<Pill> &pills);

} // namespace BottomPills
