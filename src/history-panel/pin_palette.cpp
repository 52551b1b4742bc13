/*
 * Keeps the fixed list of named pin colours and looks a colour up by its exact name.
 */
#include "history-panel/pin_palette.h"

const QList<PinColor> &pinPalette()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<PinColor> palette {
        {QStringLiteral("red"), QColor::fromRgbF(0.76f, 0.21f, 0.24f)},
        {QStringLiteral("orange"), QColor::fromRgbF(0.78f, 0.38f, 0.13f)},
        {QStringLiteral("pink"), QColor::fromRgbF(0.76f, 0.23f, 0.48f)},
        {QStringLiteral("purple"), QColor::fromRgbF(0.53f, 0.29f, 0.75f)},
        {QStringLiteral("indigo"), QColor::fromRgbF(0.33f, 0.32f, 0.82f)},
        {QStringLiteral("blue"), QColor::fromRgbF(0.16f, 0.43f, 0.83f)},
        {QStringLiteral("teal"), QColor::fromRgbF(0.07f, 0.48f, 0.53f)},
        {QStringLiteral("graphite"), QColor::fromRgbF(0.36f, 0.38f, 0.42f)},
    };
    return palette;
}

std::optional<QColor> pinColor(const std::optional<QString> &name)
{
    if (!name)
        return std::nullopt;
    for (const PinColor &entry : pinPalette()) {
        // Case counts: "red" is found, while "Red" is not and gives none, just as a missing name
        // does.
        if (entry.name == *name)
            return entry.color;
    }
    return std::nullopt;
}
