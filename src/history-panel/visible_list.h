#pragma once

#include "history/clip_item.h"

#include <QList>
#include <QString>

class HistoryStore;

// The rows of the history panel: the items matching the query in store order, with the
// pinned group gathered at the end, oldest pin first. Main thread only.

// Memoised on the store revision, the two pin sets and the query, so the view may ask often.
QList<ClipItem> visibleItems(const HistoryStore &store, const QString &query);

// The same list of the given items without the memo, grouped by the store's pin sets.
QList<ClipItem> filterAndGroup(const HistoryStore &store, const QList<ClipItem> &items, const QString &query);

// The lower-cased text the query is searched in, cached per item while its source text stays.
QString searchText(const ClipItem &item);

// Pinned and not pinned from the panel during this run, or unpinned while the panel is open.
bool isInPinnedGroup(const HistoryStore &store, const ClipItem &item);

// Forgets the memo and the search texts, for tests that build one store after another.
void resetVisibleListForTesting();
