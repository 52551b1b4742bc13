#pragma once

#include <QPointF>
#include <Qt>

// Where the mouse pointer is and which of its buttons are held, read outside the event stream.
class Pointer
{
public:
    virtual ~Pointer() = default;
    // Global position in device-independent pixels, origin at the top-left of the virtual desktop.
    virtual QPointF position() const = 0;
    virtual Qt::MouseButtons pressedButtons() const = 0;
};
