#pragma once

#include "platform/screens.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

// Where a new canvas window goes, in screen coordinates (bottom-left origin).
struct CanvasPlacement
{
    QList<ScreenInfo> screens;
    int mainScreenIndex = -1;
    QPointF mouse;
    QSizeF size;
    // The frame saved for the window's file, if any.
    std::optional<QRectF> savedFrame;
    // The frame of the first other visible canvas window, if any.
    std::optional<QRectF> cascadeFrom;
};

namespace CanvasWindowPlacement {

// A saved frame counts while it reaches this far into some screen's visible frame.
constexpr double onScreenMargin = 60;
constexpr double cascadeStep = 28;

// The saved frame when it is still on a screen; else cascaded from the other window; else
// centred on the screen under the pointer, raised by 6 %.
QRectF place(const CanvasPlacement &placement);

// The user-defaults key of a file's window frame.
QString frameName(const QString &path);
// "x y width height".
QString frameString(const QRectF &frame);
std::optional<QRectF> frameFromString(const QString &text);

} // namespace CanvasWindowPlacement
