#pragma once

#include <QColor>
#include <QString>
#include <optional>

struct CanvasItem;

// The colours of a note: fill, ink (title, text and default pen) and an optional border.
struct StickyColors
{
    QColor fill;
    QColor ink;
    std::optional<QColor> border;

    bool operator==(const StickyColors &other) const = default;
};

// Canvas items name their colours with words; every drawer of an item resolves them here,
// so the board, the preview and the export agree. All colours are sRGB.

// The colour with its alpha replaced by opacity (0 to 1).
QColor withOpacity(QColor color, double opacity);
// One of "sky", "rose", "peach", "lilac", "peri", "stone"; synonyms map case-sensitively.
QString paletteFamily(const std::optional<QString> &name);
QColor paletteColor(const std::optional<QString> &name);
QColor paletteTint(const std::optional<QString> &name);
StickyColors stickyColors(const std::optional<QString> &name, bool solid, bool light);
// A pen mark's colour; "ink" means the caller's default.
QColor inkColor(const QString &name, const QColor &defaultColor);
// A frame's or plain card's fill: "paper", "black" or a pin colour name.
std::optional<QColor> fillColor(const std::optional<QString> &name);
// An ink drawing's colour; dimmed for highlighters.
QColor textColor(const std::optional<QString> &name, bool dimmed);
// The item's "#RRGGBB" text colour.
std::optional<QColor> hexColor(const CanvasItem &item);
// The stored form of a text colour: sRGB components times 255, truncated, as "#RRGGBB" in upper
// case; an invalid colour counts as white.
QString hexString(const QColor &color);
