/*
 * Answers pointer queries straight from two public fields, which a test changes at will.
 */
#pragma once

#include "platform/pointer.h"

class FakePointer : public Pointer
{
public:
    QPointF at;
    Qt::MouseButtons buttons = Qt::NoButton;

    QPointF position() const override { return at; }
    Qt::MouseButtons pressedButtons() const override { return buttons; }
};
