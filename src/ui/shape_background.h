#pragma once

#include "ui/surface_shape.h"

#include <QColor>
#include <QWidget>

// A child painted on a filled shape: the search capsule, the banner and the pin editor's fields.
class ShapeBackground : public QWidget
{
public:
    ShapeBackground(SurfaceShape shape, QColor fill, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SurfaceShape m_shape;
    QColor m_fill;
};
