#pragma once

#include <QColor>

class QPalette;

// Dark when the palette's window colour is dark, as desktop themes set it.
bool isDarkAppearance(const QPalette &palette);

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
