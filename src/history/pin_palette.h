#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// The eight named pin colours, shared by the history panel and the canvas. A pin stores the
// name, never the colour value.
struct PinPaletteEntry
{
    QString name;
    QColor color;
};
const QList<PinPaletteEntry> &pinPalette();

// The colour of a stored name; none for no name or one not in the palette (case-sensitive).
std::optional<QColor> pinColor(const std::optional<QString> &name);

// The swatch's help text: the palette name capitalised, or "Grey" for no colour.
QString pinColorTitle(const std::optional<QString> &name);

constexpr int pinNameLimit = 20;
// The first 20 user-perceived characters of a name; the counter shows this length.
QString cutPinName(const QString &name);
int pinNameLength(const QString &name);
// Save needs some text besides white space and line breaks.
bool canSavePin(const QString &text);
// The name the live preview shows: trimmed of spaces and tabs only.
QString pinPreviewName(const QString &label);
