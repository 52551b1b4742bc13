/*
 * Builds a palette by value and leaves the application alone, so the caller applies it and puts
 * the standard one back afterwards.
 */
#pragma once

#include <QApplication>
#include <QPalette>
#include <QStyle>

// The style's own palette, or a dark one as a dark desktop theme sets it, for screenshots.
inline QPalette screenshotPalette(bool dark)
{
    QPalette palette = QApplication::style()->standardPalette();
    if (!dark)
        return palette;
    const QColor text(235, 235, 240);
    // Only these roles are overridden; the rest, such as the highlight colour, keep the style's
    // own values. Setting a colour without a group covers active, inactive and disabled alike.
    for (const auto &[role, color] :
        {std::pair {QPalette::Window, QColor(45, 45, 48)}, {QPalette::WindowText, text},
            {QPalette::Base, QColor(30, 30, 32)}, {QPalette::AlternateBase, QColor(40, 40, 42)},
            {QPalette::Text, text}, {QPalette::Button, QColor(60, 60, 64)}, {QPalette::ButtonText, text},
            {QPalette::Light, QColor(80, 80, 84)}, {QPalette::Midlight, QColor(70, 70, 74)},
            {QPalette::Mid, QColor(50, 50, 54)}, {QPalette::Dark, QColor(25, 25, 27)},
            {QPalette::Shadow, QColor(10, 10, 10)}, {QPalette::Link, QColor(110, 170, 255)}})
        palette.setColor(role, color);
    return palette;
}
