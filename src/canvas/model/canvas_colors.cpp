/*
 * Resolves the colour words stored on canvas items, and converts text colours to and from hex.
 * Note and pen names pass through paletteFamily() and then the family table, where an unknown name
 * ends as "stone". Fills and drawings try their own fixed words first and leave the rest to
 * pinColor(). It holds no state beyond constant tables.
 */
#include "canvas/model/canvas_colors.h"

#include "canvas/model/canvas_item.h"
#include "history/pin_palette.h"

#include <array>

namespace {

struct Family
{
    const char *name;
    QRgb strong;
    QRgb tint;
};

// "stone" must stay last: familyOf() falls back to the last entry.
constexpr std::array<Family, 6> families {{
    {"sky", qRgb(47, 106, 163), qRgb(207, 233, 247)},
    {"rose", qRgb(178, 38, 45), qRgb(246, 201, 203)},
    {"peach", qRgb(154, 82, 27), qRgb(247, 216, 191)},
    {"lilac", qRgb(90, 62, 162), qRgb(226, 215, 247)},
    {"peri", qRgb(58, 75, 166), qRgb(212, 219, 247)},
    {"stone", qRgb(74, 72, 68), qRgb(228, 226, 222)},
}};

struct Synonym
{
    const char *name;
    const char *family;
};

constexpr std::array<Synonym, 12> synonyms {{
    {"sky", "sky"},
    {"blue", "sky"},
    {"teal", "sky"},
    {"rose", "rose"},
    {"red", "rose"},
    {"pink", "rose"},
    {"peach", "peach"},
    {"orange", "peach"},
    {"lilac", "lilac"},
    {"purple", "lilac"},
    {"peri", "peri"},
    {"indigo", "peri"},
}};

// The fallback is reached only if a synonym names a family that the table lacks.
const Family &familyOf(const std::optional<QString> &name)
{
    const QString family = paletteFamily(name);
    for (const Family &entry : families) {
        if (family == QLatin1String(entry.name))
            return entry;
    }
    return families.back();
}

QColor grey(double white)
{
    return QColor::fromRgbF(float(white), float(white), float(white));
}

// Blends two colours component-wise; fraction is the share of `to`.
QColor blended(const QColor &from, const QColor &to, double fraction)
{
    const auto mix = [fraction](float a, float b) { return float(a * (1 - fraction) + b * fraction); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
        mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

} // namespace

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

// "stone" has no synonym entry and arrives by falling through, as do an absent name and "Blue"
// with its capital.
QString paletteFamily(const std::optional<QString> &name)
{
    if (name) {
        for (const Synonym &synonym : synonyms) {
            if (*name == QLatin1String(synonym.name))
                return QLatin1String(synonym.family);
        }
    }
    return QStringLiteral("stone");
}

QColor paletteColor(const std::optional<QString> &name)
{
    return QColor(familyOf(name).strong);
}

QColor paletteTint(const std::optional<QString> &name)
{
    return QColor(familyOf(name).tint);
}

StickyColors stickyColors(const std::optional<QString> &name, bool solid, bool light)
{
    // Solid wins over light, so a solid note looks the same on either background.
    if (solid)
        return {paletteColor(name), QColor(Qt::white), std::nullopt};
    const QColor tint = paletteTint(name);
    if (light)
        return {tint, paletteColor(name), std::nullopt};
    const QColor darkNoteBase = QColor::fromRgbF(0.114f, 0.114f, 0.133f);
    // The dark fill is 36% tint and 64% base: the sky tint (207, 233, 247) becomes about (93, 102,
    // 111). Only this case has a border.
    return {blended(tint, darkNoteBase, 0.64), tint, withOpacity(tint, 0.25)};
}

QColor inkColor(const QString &name, const QColor &defaultColor)
{
    if (name == QLatin1String("ink"))
        return defaultColor;
    // The fixed words must come before the palette, which does not know them and would turn them
    // into stone.
    if (name == QLatin1String("black"))
        return grey(0.14);
    if (name == QLatin1String("white"))
        return QColor(Qt::white);
    const QLatin1String tintPrefix("tint-");
    // "tint-rose" looks up "rose" and gives (246, 201, 203); an unknown word after the prefix
    // gives the stone tint.
    if (name.startsWith(tintPrefix))
        return paletteTint(name.mid(tintPrefix.size()));
    return paletteColor(name);
}

std::optional<QColor> fillColor(const std::optional<QString> &name)
{
    if (name == QLatin1String("paper"))
        return QColor::fromRgbF(0.95f, 0.94f, 0.92f);
    if (name == QLatin1String("black"))
        return grey(0.13);
    // An absent name also comes here, since an empty optional equals none of the words above.
    return pinColor(name);
}

// White stands in for an absent name and for one pinColor() has no value for.
QColor textColor(const std::optional<QString> &name, bool dimmed)
{
    QColor color(Qt::white);
    if (name == QLatin1String("black"))
        color = QColor(Qt::black);
    else if (name && *name != QLatin1String("white"))
        color = pinColor(name).value_or(QColor(Qt::white));
    return dimmed ? withOpacity(color, 0.38) : color;
}

std::optional<QColor> hexColor(const CanvasItem &item)
{
    if (!item.textColor || item.textColor->size() != 7)
        return std::nullopt;
    // The leading character is not examined: other writers use "x" or "#".
    uint value = 0;
    for (const QChar c : QStringView(*item.textColor).mid(1)) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        if (digit < 0)
            return std::nullopt;
        // Six digits fill 24 bits, red highest: "#2F6AA3" splits below into 47, 106 and 163.
        value = value * 16 + uint(digit);
    }
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

QString hexString(const QColor &color)
{
    // An 8-bit 47 is held as 47 * 257 = 12079, and 12079 * 255 / 65535 is 47 again. Alpha is
    // dropped.
    const QRgba64 rgb = (color.isValid() ? color : QColor(Qt::white)).rgba64();
    // Truncated, not rounded, as other writers of the format do; computed on the 16-bit
    // components so that every 8-bit colour comes back unchanged.
    const auto component = [](quint16 value) { return int(value) * 255 / 65535; };
    return QString::asprintf(
        "#%02X%02X%02X", component(rgb.red()), component(rgb.green()), component(rgb.blue()));
}
