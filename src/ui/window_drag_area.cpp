/*
 * Hands a left press to the window system as a move of the whole window; other presses, and those
 * made before a native window exists, get QWidget's handling.
 */
#include "ui/window_drag_area.h"

#include <QMouseEvent>
#include <QWindow>

WindowDragArea::WindowDragArea(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::ArrowCursor);
}

void WindowDragArea::mousePressEvent(QMouseEvent *event)
{
    QWindow *window = this->window()->windowHandle();
    if (event->button() == Qt::LeftButton && window) {
        window->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}
