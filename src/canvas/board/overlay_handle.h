/*
 * Names the handles of a box and tells which sides each one touches. A corner answers true for two
 * sides and an edge handle for one, so code that resizes can treat the two directions separately.
 */
#pragma once

#include <QList>

// The eight handles around a box, in the order in which later ones lie on top.
enum class OverlayHandle { TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

namespace OverlayHandles {

inline const QList<OverlayHandle> &all()
{
    using H = OverlayHandle;
    // Built once, on the first call, and shared by reference afterwards.
    static const QList<H> handles {H::TopLeft, H::Top, H::TopRight, H::Right, H::BottomRight, H::Bottom,
        H::BottomLeft, H::Left};
    return handles;
}
inline bool onLeft(OverlayHandle h)
{
    return h == OverlayHandle::TopLeft || h == OverlayHandle::Left || h == OverlayHandle::BottomLeft;
}
inline bool onRight(OverlayHandle h)
{
    return h == OverlayHandle::TopRight || h == OverlayHandle::Right || h == OverlayHandle::BottomRight;
}
inline bool onTop(OverlayHandle h)
{
    return h == OverlayHandle::TopLeft || h == OverlayHandle::Top || h == OverlayHandle::TopRight;
}
inline bool onBottom(OverlayHandle h)
{
    return h == OverlayHandle::BottomLeft || h == OverlayHandle::Bottom || h == OverlayHandle::BottomRight;
}
inline bool isCorner(OverlayHandle h)
{
    // Needs a side from both directions: Top is on top but on neither the left nor the right, so
    // it is no corner.
    return (onLeft(h) || onRight(h)) && (onTop(h) || onBottom(h));
}

} // namespace OverlayHandles
