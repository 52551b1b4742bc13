#pragma once

#include <QPointF>
#include <Qt>

class QWidget;

// Moving and resizing frameless windows by the window manager. Without one (or when it
// refuses), a move follows the pointer until the button is released.
namespace WindowMove {

// Call once the pointer has moved past the drag threshold with the left button still down
// (pastDragThreshold), giving where the button went down.
void start(QWidget *window, QPointF globalPress);
// Whether the pointer has moved far enough from the press for a drag.
bool pastDragThreshold(QPointF globalPress, QPointF globalNow);
// False when the window manager refuses; nothing happens then.
bool startResize(QWidget *window, Qt::Edges edges);

} // namespace WindowMove
