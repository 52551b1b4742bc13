#pragma once

#include "history-panel/clip_row_rules.h"
#include "history/clip_item.h"
#include "history/clipboard_monitor.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The decisions of the history view, apart from its widgets.

// The header above row i: "Recent" over the first row and "Pinned" over the first row of the
// pinned group, only when the list has a pinned group at all. A caller going through every row
// works that out once and passes it in.
std::optional<QString> sectionTitle(const QList<ClipItem> &rows, int index,
    const std::function<bool(const ClipItem &)> &inPinnedGroup, bool hasPinnedGroup);
std::optional<QString> sectionTitle(
    const QList<ClipItem> &rows, int index, const std::function<bool(const ClipItem &)> &inPinnedGroup);

struct ContextMenuEntry
{
    RowAction action = RowAction::Copy;
    QString title;
    bool dividerAfter = false;

    bool operator==(const ContextMenuEntry &) const = default;
};
QList<ContextMenuEntry> contextMenuEntries(const ClipItem &item);

// The named accessibility actions of a row: every kind may go to a canvas here.
QList<ContextMenuEntry> accessibilityActions(const ClipItem &item);

// The stored list with the application added once.
QStringList ignoredAppsAdding(const QStringList &ignored, const QString &app);

// The banner's message, or none when reading is allowed and no banner shows.
std::optional<QString> readAccessBannerText(ClipboardMonitor::ReadAccess access);

struct EmptyStateTexts
{
    QString heading;
    std::optional<QString> detail;

    bool operator==(const EmptyStateTexts &) const = default;
};
// On the query exactly as typed: a query of spaces is a search that found nothing.
EmptyStateTexts emptyStateTexts(const QString &query);

inline const QString overnightNoteText
    = QStringLiteral("Cleared overnight. Pins stay. Turn this off in Settings › Clipboard.");

// Only a pointer that moved since the opening selects the row under it.
bool hoverSelects(const QPointF &mouse, const QPointF &mouseAtOpen, int selection, int row);

// Where the list starts at an opening: the selected row centred, or the top.
struct OpeningScroll
{
    int row = 0;
    bool centre = false;

    bool operator==(const OpeningScroll &) const = default;
};
std::optional<OpeningScroll> openingScroll(int selection, int rowCount);
