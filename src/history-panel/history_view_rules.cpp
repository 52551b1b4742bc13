/*
 * Turns clipboard items, indexes, pointer positions and the monitor's read access into headers,
 * menu rows, messages and scroll targets. These are free functions without shared state: they read
 * their arguments and return a value, and an empty optional means there is nothing to show or
 * scroll to. Which rows count as pinned is left to the caller's predicate.
 */
#include "history-panel/history_view_rules.h"

#include <algorithm>

std::optional<QString> sectionTitle(const QList<ClipItem> &rows, int index,
    const std::function<bool(const ClipItem &)> &inPinnedGroup, bool hasPinnedGroup)
{
    if (index < 0 || index >= rows.size() || !hasPinnedGroup)
        return std::nullopt;
    const bool grouped = inPinnedGroup(rows[index]);
    if (index == 0)
        return grouped ? QStringLiteral("Pinned") : QStringLiteral("Recent");
    // Past the first row only a step into the pinned group gets a header: unpinned, unpinned,
    // pinned, pinned gives Recent, none, Pinned, none. A step out of the group gets none.
    if (grouped && !inPinnedGroup(rows[index - 1]))
        return QStringLiteral("Pinned");
    return std::nullopt;
}

std::optional<QString> sectionTitle(
    const QList<ClipItem> &rows, int index, const std::function<bool(const ClipItem &)> &inPinnedGroup)
{
    return sectionTitle(rows, index, inPinnedGroup, std::any_of(rows.begin(), rows.end(), inPinnedGroup));
}

QList<ContextMenuEntry> contextMenuEntries(const ClipItem &item)
{
    QList<ContextMenuEntry> entries;
    const std::optional<QString> &app = item.sourceApp;
    // This entry leads the menu and carries its only divider, so without it the menu starts at
    // Copy and has no divider.
    if (app && *app != QLatin1String("Screenshot") && *app != QLatin1String("Tavelko"))
        entries.append({RowAction::NeverSaveFrom, QStringLiteral("Never Save from ") + *app, true});
    entries.append({RowAction::Copy, QStringLiteral("Copy")});
    if (item.kind == ClipKind::Image)
        entries.append({RowAction::AddToCanvas, QStringLiteral("Add to Canvas")});
    if (item.kind == ClipKind::Text && item.pinned)
        entries.append({RowAction::Edit, QStringLiteral("Edit\u2026")});
    entries.append({RowAction::TogglePin, item.pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin")});
    entries.append({RowAction::Delete, QStringLiteral("Delete")});
    return entries;
}

QList<ContextMenuEntry> accessibilityActions(const ClipItem &item)
{
    return {
        {RowAction::TogglePin, item.pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin")},
        {RowAction::Copy, QStringLiteral("Copy")},
        {RowAction::AddToCanvas, QStringLiteral("Add to Canvas")},
        {RowAction::Delete, QStringLiteral("Delete")},
    };
}

QStringList ignoredAppsAdding(const QStringList &ignored, const QString &app)
{
    QStringList list = ignored;
    list.append(app);
    // The first occurrence stays, so an application already listed keeps its place: A, B plus A
    // remains A, B.
    list.removeDuplicates();
    return list;
}

std::optional<QString> readAccessBannerText(ClipboardMonitor::ReadAccess access)
{
    switch (access) {
    case ClipboardMonitor::ReadAccess::Denied:
        return QStringLiteral("Your desktop is blocking new copies. Allow Tavelko to read the clipboard.");
    case ClipboardMonitor::ReadAccess::Asks:
        return QStringLiteral("Your desktop asks before each copy. Choose Allow for Tavelko when it asks.");
    case ClipboardMonitor::ReadAccess::Allowed:
        break;
    }
    return std::nullopt;
}

EmptyStateTexts emptyStateTexts(const QString &query)
{
    if (query.isEmpty())
        return {QStringLiteral("Nothing copied yet"), QStringLiteral("Copy something and it shows up here.")};
    return {QStringLiteral("No matches"), std::nullopt};
}

bool hoverSelects(const QPointF &mouse, const QPointF &mouseAtOpen, int selection, int row)
{
    // Exact comparison: any movement at all counts.
    const bool unmoved = mouse.x() == mouseAtOpen.x() && mouse.y() == mouseAtOpen.y();
    // A list that opens under a resting pointer keeps its selection. A row that is already
    // selected gives false too, as there is nothing to change.
    return !unmoved && selection != row;
}

std::optional<OpeningScroll> openingScroll(int selection, int rowCount)
{
    // Row 0 needs no centring and an index past the end has no row: with 10 rows, 4 gives row 4
    // centred, while 0 or 12 gives the top.
    if (selection > 0 && selection < rowCount)
        return OpeningScroll {selection, true};
    if (rowCount > 0)
        return OpeningScroll {0, false};
    return std::nullopt;
}
