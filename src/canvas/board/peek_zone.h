#pragma once

#include <QPointF>
#include <QRectF>

// Where the pointer rests relative to a focus-mode window's top-right corner, where the
// hidden controls live.
enum class PeekZone {
    Corner, // resting here shows the controls
    Band, // around the corner: keeps whatever is shown
    Away, // anywhere else, outside the window included: hides them
};

// One reading of the pointer, measured from the window's top and right edges.
struct PeekReport
{
    double fromTop = 0;
    bool outside = true;
    double fromRight = 0;

    bool operator==(const PeekReport &) const = default;
};

// The corner is strict (56 and 72 excluded) and needs every mouse button up; the band is inclusive.
PeekZone peekZone(const PeekReport &report, bool buttonPressed);

// The reading for a pointer at a global position over a window whose frame (title bar included)
// has the given global geometry. Edges count as inside.
PeekReport peekReport(const QRectF &windowFrame, QPointF pointer);
