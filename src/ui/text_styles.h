#pragma once

#include "platform/system_font.h"

#include <QColor>
#include <QFont>
#include <QPalette>

class QLabel;
class QWidget;

// Makes the interface family the application's font, at the desktop's size.
void useInterfaceFont();
// The system font at a size in points of the interface (device-independent pixels).
QFont systemFont(double pixelSize, QFont::Weight weight = QFont::Normal);
// The palette's colour in the secondary foreground style, in either appearance.
QColor secondaryColor(const QPalette &palette, QPalette::ColorRole role = QPalette::WindowText);
// Dims the widget's text to the secondary foreground style.
void setSecondaryStyle(QWidget *widget);
// A label drawing one system symbol, by name, in the icon font.
QLabel *symbolLabel(const QString &symbolName, double pixelSize, QWidget *parent = nullptr);
