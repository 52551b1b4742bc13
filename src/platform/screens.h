#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

// One display, in the system's screen coordinates: origin at the bottom-left corner of the
// primary screen, y growing upwards. The visible frame leaves out panels and docks.
struct ScreenInfo
{
    QRectF frame;
    QRectF visibleFrame;

    bool operator==(const ScreenInfo &) const = default;
};

// The displays and the desktop's abilities. Window code converts between these coordinates
// and the windowing system's top-left ones only through toNative/fromNative.
class Screens
{
public:
    virtual ~Screens() = default;
    // The primary screen first.
    virtual QList<ScreenInfo> screens() const = 0;
    // The screen of the focused window, or -1 when there is none.
    virtual int mainScreenIndex() const = 0;
    // Whether a compositing manager runs, so that translucent windows blend with what is behind.
    virtual bool isCompositing() const = 0;

    // The window rectangle in top-left coordinates from one in screen coordinates, and back.
    QRectF toNative(const QRectF &rect) const { return flipped(rect); }
    QRectF fromNative(const QRectF &rect) const { return flipped(rect); }

protected:
    // The top-left y of the primary screen's bottom edge, where screen y is 0.
    virtual double flipBase() const = 0;

private:
    QRectF flipped(const QRectF &rect) const
    {
        return QRectF(rect.x(), flipBase() - rect.y() - rect.height(), rect.width(), rect.height());
    }
};
