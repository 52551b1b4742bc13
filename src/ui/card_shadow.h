#pragma once

#include <QImage>
#include <QPainterPath>
#include <cmath>

class QPainter;

// A switchable drop shadow of black: off keeps the same place in the structure and draws nothing.
struct CardShadow
{
    bool on = false;
    double opacity = 0; // of black, 0 to 1
    double radius = 0; // blur radius in points
    double y = 0; // downward offset in points

    bool operator==(const CardShadow &) const = default;

    // How far the shadow reaches beyond the shape, in points.
    double reach() const { return on ? radius * 1.5 + std::abs(y) : 0; }
    // Paints the blurred shadow of `shape` (in the painter's points); `pixelRatio` sizes the blur.
    void paint(QPainter &painter, const QPainterPath &shape, double pixelRatio) const;
};

// Approximately Gaussian: three box blurs of the alpha channel, in place.
void blurAlpha(QImage &image, double radius);
