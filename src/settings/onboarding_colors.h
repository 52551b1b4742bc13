#pragma once

#include "ui/surface_shape.h"

#include <QColor>
#include <QPainter>
#include <QPalette>

// The guide's two inks: the desktop's highlight as accent and the text colour as primary,
// each at an opacity.
namespace OnboardingColors {
inline QColor accent(const QPalette &palette, double opacity = 1.0)
{
    QColor color = palette.color(QPalette::Highlight);
    color.setAlphaF(opacity);
    return color;
}
inline QColor primary(const QPalette &palette, double opacity = 1.0)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(opacity);
    return color;
}
// The hierarchical label colours.
inline QColor secondary(const QPalette &palette)
{
    return primary(palette, 0.55);
}
inline QColor tertiary(const QPalette &palette)
{
    return primary(palette, 0.3);
}
// A rounded card: the fill and a 1-point border wholly inside the shape.
inline void paintCard(
    QPainter &painter, const QRectF &frame, double radius, const QColor &fill, const QColor &border)
{
    painter.fillPath(continuousRoundedRect(frame, radius), fill);
    painter.setPen(QPen(border, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
}
} // namespace OnboardingColors
