/*
 * Fills the shape's outline, computed from the widget's current rectangle at each paint, so it
 * follows a resize by itself.
 */
#include "ui/shape_background.h"

#include <QPainter>

ShapeBackground::ShapeBackground(SurfaceShape shape, QColor fill, QWidget *parent)
    : QWidget(parent)
    , m_shape(shape)
    , m_fill(fill)
{
}

void ShapeBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(m_shape.path(rect()), m_fill);
}
