/*
 * Holds the fixed list of pin colours and the rules for pin names. Colours are found by stored
 * name in one shared list, while measuring and cutting a name both count characters through
 * TextUtils rather than UTF-16 units.
 */
#include "history/pin_palette.h"

#include "platform/text_utils.h"

namespace {

QColor rgb(double red, double green, double blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

} // namespace

const QList<PinPaletteEntry> &pinPalette()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid until
    // the program exits.
    static const QList<PinPaletteEntry> palette {
        {QStringLiteral("red"), rgb(0.76, 0.21, 0.24)},
        {QStringLiteral("orange"), rgb(0.78, 0.38, 0.13)},
        {QStringLiteral("pink"), rgb(0.76, 0.23, 0.48)},
        {QStringLiteral("purple"), rgb(0.53, 0.29, 0.75)},
        {QStringLiteral("indigo"), rgb(0.33, 0.32, 0.82)},
        {QStringLiteral("blue"), rgb(0.16, 0.43, 0.83)},
        {QStringLiteral("teal"), rgb(0.07, 0.48, 0.53)},
        {QStringLiteral("graphite"), rgb(0.36, 0.38, 0.42)},
    };
    return palette;
}

std::optional<QColor> pinColor(const std::optional<QString> &name)
{
    if (!name)
        return std::nullopt;
    for (const PinPaletteEntry &entry : pinPalette())
        if (entry.name == *name)
            return entry.color;
    return std::nullopt;
}

QString pinColorTitle(const std::optional<QString> &name)
{
    if (!name || name->isEmpty())
        return QStringLiteral("Grey");
    // The palette is not consulted: "teal" gives "Teal", and a name outside it is capitalised too.
    return name->left(1).toUpper() + name->mid(1);
}

QString cutPinName(const QString &name)
{
    return TextUtils::characterPrefix(name, pinNameLimit);
}

int pinNameLength(const QString &name)
{
    return TextUtils::characterCount(name);
}

bool canSavePin(const QString &text)
{
    return !text.trimmed().isEmpty();
}

QString pinPreviewName(const QString &label)
{
    return TextUtils::trimmedSpacesAndTabs(label);
}
