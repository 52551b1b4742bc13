#pragma once

#include <QRectF>

class QColor;
class QPainter;
class QString;
class QTextLayout;
struct CanvasItem;

// A text box's lines as they stand at every zoom: laid out once in canvas units on the 72-dpi
// device with the font's design metrics, and only scaled when drawn. Their breaks and height so
// follow the item alone, and the height the store fits is the height drawn at any zoom or pixel
// ratio.
namespace TextBoxText {

// From the box's edge to its lines: the margin and the space beside the lines.
constexpr double sideInset = 11;
constexpr double topInset = 6;

// Width the lines wrap at for a box of `boxWidth`.
double lineWidth(double boxWidth);
// Lays `layout`'s text out at `width`, lines one under the other from 0, each aligned by the
// layout's text option; returns their height, leading included. Line breaks in the text must be
// line separators.
double layOut(QTextLayout &layout, double width);
// Where the item's lines stand (canvas units): their width, and their height as far as the box goes.
QRectF textRect(const CanvasItem &item);
// Draws the item's text in `color`, cut at the box's edge; the painter is in canvas units.
void draw(QPainter &painter, const CanvasItem &item, const QColor &color);

} // namespace TextBoxText
