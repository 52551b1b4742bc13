/*
 * Answers pointer queries from Qt's own cursor and button state.
 */
#pragma once

#include "platform/pointer.h"

class QtPointer : public Pointer
{
public:
    QPointF position() const override;
    Qt::MouseButtons pressedButtons() const override;
};
