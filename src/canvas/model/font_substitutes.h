#pragma once

#include <QString>

class QFont;

// Canvas documents name fonts by design ("system", "serif", "rounded", "mono") or by family
// names of another desktop. One table maps both onto families that scripts/setup-deps installs.
namespace FontSubstitutes {

// The installed family for a design or family name; the name itself when the table lacks it.
QString family(const QString &name);

// Height of `text` wrapped at `width`, leading included, measured on a 72-dpi device so that
// one point of font size is one canvas unit. Empty text has no height.
double measuredHeight(const QString &text, const QFont &font, double width);

} // namespace FontSubstitutes
