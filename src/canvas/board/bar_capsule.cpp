/*
 * Paints a bar's rounded background and hairline in the surface colours for a dark or light
 * palette.
 */
#include "canvas/board/bar_capsule.h"

#include "ui/glass_surface.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

void paintBarCapsule(QWidget &bar)
{
    QPainter painter(&bar);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(bar.rect());
    QPainterPath capsule;
    // Inset by half a point so the 1-point hairline stays within the widget.
    capsule.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), r.height() / 2, r.height() / 2);
    // Light text means a dark theme.
    const bool dark = bar.palette().color(QPalette::WindowText).lightnessF() > 0.5;
    const SurfaceColors colors = surfaceColors(dark, false);
    painter.fillPath(capsule, colors.fill);
    painter.strokePath(capsule, QPen(colors.hairline, 1));
}
