#pragma once

#include <QPointF>
#include <Qt>

class QWidget;

// Moving and resizing frameless windows by the window manager. Without one (or when it
// refuses), a move follows the pointer until the button is released.
namespace WindowMove {

// Call from the press of the left button.
void start(QWidget *window, QPointF globalPress);
// False when the window manager refuses; nothing happens then.
bool startResize(QWidget *window, Qt::Edges edges);

} // namespace WindowMove
