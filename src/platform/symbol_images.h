#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QPainter;
class QRectF;

// The system symbol names the interface uses, drawn from the Material Icons font by ligature.
namespace SymbolImages {

// The ligature that draws the symbol, or nothing for a name not in the table.
QString ligature(const QString &symbolName);
// Every symbol name the table knows.
QStringList symbolNames();
// The icon font at a pixel size, loaded on first use.
QFont font(double pixelSize);
// Draws the symbol centred in the rectangle; a name not in the table draws nothing.
void draw(
    QPainter &painter, const QRectF &rect, const QString &symbolName, double pixelSize, const QColor &color);

// A menu or button icon of the symbol at 16 pixels, in one colour, crisp at 1x and 2x.
QIcon icon(const QString &symbolName, const QColor &color);
// The same, drawn in the highlighted colour where a menu or list highlights its row.
QIcon icon(const QString &symbolName, const QColor &color, const QColor &highlighted);

} // namespace SymbolImages
