#pragma once

#include "history/clip_item.h"

#include <QList>
#include <QString>

// What a history row shows, worked out from its item alone.

// The first-line test for shell commands and code: spaces and tabs trimmed, 12 characters.
bool looksLikeCommand(const ClipItem &item);
// A single web address without spaces in the first 2048 characters.
bool looksLikeLink(const ClipItem &item);
// The symbol of the kind icon of a text or file row.
QString kindSymbol(const ClipItem &item);
// The preview with its line breaks folded away: non-empty lines joined by single spaces.
QString rowTitle(const ClipItem &item);
// "App · 5 minutes ago"; a file row whose files went missing says so instead of the source.
QString rowSubtitle(const ClipItem &item, Timestamp now);
// The preview ("Image" for a picture), then ", from App" and ", pinned" where they apply.
QString rowAccessibilityLabel(const ClipItem &item);
// The pin name tag: only pinned text and file rows with a name show it.
bool showsPinBadge(const ClipItem &item);

// What a row's tile, menu entry or named accessibility action does.
enum class RowAction { NeverSaveFrom, Copy, AddToCanvas, Edit, TogglePin, Delete };

struct RowTileLook
{
    RowAction action = RowAction::Copy;
    QString symbol;
    // The tile is tinted with the accent colour rather than the secondary one.
    bool accent = false;
    // The primary colour instead of the secondary one (the copied checkmark).
    bool primary = false;
    QString help;
    bool visible = false;

    bool operator==(const RowTileLook &) const = default;
};
// The row's tiles in order; a hidden tile keeps its place but takes no clicks.
QList<RowTileLook> rowTiles(const ClipItem &item, bool selected, bool copied);
// The tile group takes the pointer only on the selected row or a pinned one.
bool rowTilesTakeInput(const ClipItem &item, bool selected);

struct RowFrameStyle
{
    double fillOpacity = 0;
    double borderOpacity = 0;
    double borderWidth = 0;

    bool operator==(const RowFrameStyle &) const = default;
};
RowFrameStyle rowFrameStyle(bool selected, bool increasedContrast);
