#pragma once

#include "platform/screens.h"

#include <QPointF>
#include <QRectF>
#include <optional>

class QWidget;

// Window placement in screen coordinates (bottom-left origin), shared by every floating window.

// Inside an unflipped rectangle: the left and top edges count, the right and bottom ones do not.
bool mouseInRect(const QPointF &point, const QRectF &rect);
// The first screen holding the pointer; else the main screen; else, unless told not to, the
// first one.
std::optional<ScreenInfo> screenContaining(
    const QList<ScreenInfo> &screens, const QPointF &mouse, int mainIndex, bool firstAsLastResort = true);
std::optional<ScreenInfo> screenUnderMouse();
// The pointer in screen coordinates.
QPointF mouseLocation();
// Whether the pointer lies over the widget now. A popup takes the pointer, and a control that
// opened one hears no leave when the pointer goes elsewhere meanwhile: asked once it has gone.
bool pointerOver(const QWidget &widget);

// Centred on the visible frame, then raised by 6 % of that frame's height.
QPointF centeredOrigin(const QRectF &visibleFrame, const QSizeF &size);
void centerOnMouseScreen(QWidget *window);

// The bottom-left corner of the window's frame, and moving the window by it.
QPointF frameOrigin(const QWidget *window);
void setFrameOrigin(QWidget *window, const QPointF &origin);

// Rounds the window's corners. With a compositing manager the translucent surface draws the
// shape; without one the window is cut to it, since its corners would show black.
void roundCorners(QWidget *window, double radius);
