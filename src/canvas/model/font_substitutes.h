#pragma once

#include <QString>

#include <QFont>

class QImage;

// Canvas documents name fonts by design ("system", "serif", "rounded", "mono") or by family
// names of another desktop. One table maps both onto families that scripts/setup-deps installs.
namespace FontSubstitutes {

// The installed family for a design or family name; the name itself when the table lacks it.
QString family(const QString &name);

// Height of `text` wrapped at `width` as a text box lays it out (TextBoxText), measured on a
// 72-dpi device so that one point of font size is one canvas unit. Empty text has no height.
double measuredHeight(const QString &text, const QFont &font, double width);

} // namespace FontSubstitutes

// A 72-dpi device to measure text on as the board's images and the renderer draw it: a point is
// a canvas unit.
const QImage &canvasMetricsDevice();
// A font of the family at a size in points of that device. Its engines stay apart from the
// interface's: Qt's font cache matches engines by pixel size and keeps the point size of the
// resolution that made one first, and menu styles draw at the point size the font reports back.
QFont canvasFont(const QString &family, double size, QFont::Weight weight = QFont::Normal);
// The system font at a size in points of that device.
QFont canvasSystemFont(double size, QFont::Weight weight);
