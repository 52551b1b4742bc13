#pragma once

#include <QFont>

class QLabel;
class QWidget;

// The system font at a size in points of the interface (device-independent pixels).
QFont systemFont(double pixelSize, QFont::Weight weight = QFont::Normal);
// Dims the widget's text to the secondary foreground style, in either appearance.
void setSecondaryStyle(QWidget *widget);
// A label drawing one system symbol, by name, in the icon font.
QLabel *symbolLabel(const QString &symbolName, double pixelSize, QWidget *parent = nullptr);
