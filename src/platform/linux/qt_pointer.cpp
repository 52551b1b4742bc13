/*
 * Reads the cursor position and the pressed mouse buttons from Qt.
 */
#include "platform/linux/qt_pointer.h"

#include <QCursor>
#include <QGuiApplication>

QPointF QtPointer::position() const
{
    return QCursor::pos();
}

Qt::MouseButtons QtPointer::pressedButtons() const
{
    return QGuiApplication::mouseButtons();
}
