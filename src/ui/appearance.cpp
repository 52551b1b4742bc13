/*
 * Judges a palette dark by its window colour, completes a widget's palette for handing to windows,
 * and holds one shared light and dark colour pair.
 */
#include "ui/appearance.h"

#include <QPalette>
#include <QWidget>

bool isDarkAppearance(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

QPalette windowPalette(const QWidget &widget)
{
    QPalette palette = widget.palette();
    palette.setResolveMask(~QPalette::ResolveMask(0));
    return palette;
}

const AdaptiveColor &adaptiveSurfaceColor()
{
    static const AdaptiveColor color {Qt::white, QColor::fromRgbF(0.1f, 0.1f, 0.11f, 1.0f)};
    return color;
}
