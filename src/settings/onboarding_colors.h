#pragma once

#include <QColor>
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
} // namespace OnboardingColors
