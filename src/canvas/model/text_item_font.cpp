/*
 * Picks a font and an alignment from a text item's style fields, with a default for those that are
 * unset or unknown.
 */
#include "canvas/model/text_item_font.h"

#include "canvas/model/canvas_item.h"
#include "canvas/model/font_substitutes.h"

#include <QFont>
#include <QFontDatabase>

namespace {

constexpr double defaultFontSize = 18;

bool isDesign(const QString &name)
{
    return name == QLatin1String("system") || name == QLatin1String("serif")
        || name == QLatin1String("rounded") || name == QLatin1String("mono");
}

} // namespace

QFont textItemFont(const CanvasItem &item, double zoom)
{
    const QString name = item.font.value_or(QStringLiteral("system"));
    const QString family = FontSubstitutes::family(name);
    // A design or family that is not installed falls back to the plain system font.
    const QFont::Weight weight = item.bold.value_or(false) ? QFont::Bold
        : isDesign(name)                                   ? QFont::Medium
                                                           : QFont::Normal;
    // A design name skips the installed test, so its substitute is passed on as it is. A family
    // that is not installed gets the system one, yet with Normal weight rather than Medium, since
    // the weight goes by the name and not by the family used.
    QFont font = canvasFont(isDesign(name) || QFontDatabase::hasFamily(family)
            ? family
            : FontSubstitutes::family(QStringLiteral("system")),
        zoom * item.fontSize.value_or(defaultFontSize), weight);
    // The hint steers Qt to another fixed-width face if the family cannot be matched.
    if (name == QLatin1String("mono"))
        font.setStyleHint(QFont::Monospace);
    font.setItalic(item.italic.value_or(false));
    return font;
}

Qt::Alignment textItemAlignment(const CanvasItem &item)
{
    if (item.align == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (item.align == QLatin1String("right"))
        return Qt::AlignRight;
    // Unknown values land here too.
    return Qt::AlignLeft;
}

Qt::Alignment textItemFrameAlignment(const CanvasItem &item)
{
    return textItemAlignment(item) | Qt::AlignTop;
}
