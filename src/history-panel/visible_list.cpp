#include "history-panel/visible_list.h"

#include "app/history_store.h"
#include "platform/text_utils.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

namespace {

constexpr int searchTextLength = 20000;

struct SearchEntry
{
    QString source;
    QString search;
};

QHash<QUuid, SearchEntry> &searchTextCache()
{
    static QHash<QUuid, SearchEntry> cache;
    return cache;
}

// The sets themselves are part of the key: two different sets may share a hash, and a memo
// keyed on hashes alone would then hand back the order of the other sets.
struct MemoKey
{
    qint64 revision = 0;
    QSet<QUuid> justPinned;
    QSet<QUuid> justUnpinned;

    bool operator==(const MemoKey &) const = default;
};

struct Memo
{
    MemoKey key;
    QString query;
    QList<ClipItem> result;
};

std::optional<Memo> &visibleListMemo()
{
    static std::optional<Memo> memo;
    return memo;
}

qint64 &lastPrunedRevision()
{
    static qint64 revision = -1;
    return revision;
}

QString sourceText(const ClipItem &item)
{
    return item.kind == ClipKind::Text ? item.text.value_or(QString()) : item.preview();
}

void pruneSearchTextCache(const QList<ClipItem> &items)
{
    QSet<QUuid> ids;
    ids.reserve(items.size());
    for (const ClipItem &item : items)
        ids.insert(item.id);
    searchTextCache().removeIf([&ids](const auto &entry) { return !ids.contains(entry.key()); });
}

bool passes(const ClipItem &item, const QString &lowerQuery, const QString &decomposedQuery)
{
    if (searchText(item).contains(lowerQuery, Qt::CaseSensitive))
        return true;
    // Labels match up to canonical equivalence, so both sides are compared decomposed.
    return item.label
        && item.label->toLower().normalized(QString::NormalizationForm_D).contains(decomposedQuery);
}

} // namespace

QString searchText(const ClipItem &item)
{
    const QString source = sourceText(item);
    auto &cache = searchTextCache();
    const auto found = cache.constFind(item.id);
    if (found != cache.cend() && found->source == source)
        return found->search;
    const QString search = TextUtils::characterPrefix(source, searchTextLength).toLower();
    cache.insert(item.id, SearchEntry{source, search});
    return search;
}

bool isInPinnedGroup(const ClipItem &item)
{
    return (item.pinned && !HistoryStore::justPinned.contains(item.id))
        || HistoryStore::justUnpinned.contains(item.id);
}

QList<ClipItem> filterAndGroup(const QList<ClipItem> &items, const QString &query)
{
    const QString lowerQuery = TextUtils::trimmedWhitespace(query).toLower();
    const QString decomposedQuery = lowerQuery.normalized(QString::NormalizationForm_D);
    QList<ClipItem> rest;
    QList<ClipItem> pinnedGroup;
    for (const ClipItem &item : items) {
        if (!lowerQuery.isEmpty() && !passes(item, lowerQuery, decomposedQuery))
            continue;
        (isInPinnedGroup(item) ? pinnedGroup : rest).append(item);
    }
    std::stable_sort(pinnedGroup.begin(), pinnedGroup.end(), &HistoryStore::pinnedAtAscending);
    rest.append(pinnedGroup);
    return rest;
}

QList<ClipItem> visibleItems(const HistoryStore &store, const QString &query)
{
    MemoKey key{store.revision(), HistoryStore::justPinned, HistoryStore::justUnpinned};
    auto &memo = visibleListMemo();
    if (memo && memo->key == key && memo->query == query)
        return memo->result;
    if (store.revision() != lastPrunedRevision()) {
        lastPrunedRevision() = store.revision();
        pruneSearchTextCache(store.items());
    }
    QList<ClipItem> result = filterAndGroup(store.items(), query);
    memo = Memo{std::move(key), query, result};
    return result;
}

void resetVisibleListForTesting()
{
    visibleListMemo().reset();
    searchTextCache().clear();
    lastPrunedRevision() = -1;
}
