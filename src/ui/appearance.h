#pragma once

#include <QColor>

class QPalette;
class QWidget;

// Dark when the palette's window colour is dark, as desktop themes set it.
bool isDarkAppearance(const QPalette &palette);

// The widget's palette with every role marked as set, for the windows it opens: windows do not
// inherit palettes, and an inherited palette given to one as it stands sets nothing.
QPalette windowPalette(const QWidget &widget);

// A colour with one value per appearance, resolved anew wherever it is drawn.
struct AdaptiveColor
{
    QColor light;
    QColor dark;

    QColor resolved(const QPalette &palette) const { return isDarkAppearance(palette) ? dark : light; }
    bool operator==(const AdaptiveColor &) const = default;
};

// White in the light appearance, near-black in the dark one: text on accent-filled buttons.
const AdaptiveColor &adaptiveSurfaceColor();
