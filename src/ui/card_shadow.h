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
    // Pictures are shared by look, shape and ratio, so an item drawn again at every step of a
    // gesture, or a board of like cards, blurs one shadow.
    void paint(QPainter &painter, const QPainterPath &shape, double pixelRatio) const;
    // The blurred shadow of `shape` moved to its bounds' top-left, before the offset and opacity.
    QImage picture(const QPainterPath &shape, double pixelRatio) const;
    // Draws a picture of `shape` where the shadow falls.
    void paintPicture(QPainter &painter, const QImage &picture, const QPainterPath &shape) const;
};

// Approximately Gaussian: three box blurs of the alpha channel, in place, with nothing beyond
// its edges.
void blurAlpha(QImage &image, double radius);
