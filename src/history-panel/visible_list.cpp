#include "history-panel/visible_list.h"

#include "history/history_store.h"
#include "platform/text_utils.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr int searchTextLength = 20000;

// Keyed by what the search text is made from: a text item's text, or the kind and text from
// which the title of a picture or file item follows. Comparing that input is cheap, since an
// unchanged item shares its text with the cached copy.
struct SearchEntry
{
    ClipKind kind = ClipKind::Text;
    std::optional<QString> text;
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

// The cached search text; the reference holds until the cache next changes.
const QString &cachedSearchText(const ClipItem &item)
{
    auto &cache = searchTextCache();
    auto found = cache.find(item.id);
    if (found == cache.end() || found->kind != item.kind || found->text != item.text) {
        const QString search = TextUtils::characterPrefix(sourceText(item), searchTextLength).toLower();
        found = cache.insert(item.id, SearchEntry {item.kind, item.text, search});
    }
    return found->search;
}

void pruneSearchTextCache(const QList<ClipItem> &items)
{
    QSet<QUuid> ids;
    ids.reserve(items.size());
    for (const ClipItem &item : items)
        ids.insert(item.id);
    searchTextCache().removeIf([&ids](const auto &entry) { return !ids.contains(entry.key()); });
}

// Every item that matches the longer query matches the shorter one too, so a query typed
// on from the memo's needs to search only the memo's rows.
bool narrows(const QString &previous, const QString &query)
{
    const QString before = TextUtils::trimmedWhitespace(previous).toLower();
    const QString after = TextUtils::trimmedWhitespace(query).toLower();
    return after.contains(before)
        && after.normalized(QString::NormalizationForm_D)
               .contains(before.normalized(QString::NormalizationForm_D));
}

bool passes(const ClipItem &item, const QString &lowerQuery, const QString &decomposedQuery)
{
    if (cachedSearchText(item).contains(lowerQuery, Qt::CaseSensitive))
        return true;
    // Labels match up to canonical equivalence, so both sides are compared decomposed.
    return item.label
        && item.label->toLower().normalized(QString::NormalizationForm_D).contains(decomposedQuery);
}

} // namespace

QString searchText(const ClipItem &item)
{
    return cachedSearchText(item);
}

bool isInPinnedGroup(const HistoryStore &store, const ClipItem &item)
{
    return (item.pinned && !store.justPinned().contains(item.id)) || store.justUnpinned().contains(item.id);
}

QList<ClipItem> filterAndGroup(const HistoryStore &store, const QList<ClipItem> &items, const QString &query)
{
    const QString lowerQuery = TextUtils::trimmedWhitespace(query).toLower();
    const QString decomposedQuery = lowerQuery.normalized(QString::NormalizationForm_D);
    // Rows are gathered by address and copied once, into the result.
    std::vector<const ClipItem *> rest;
    std::vector<const ClipItem *> pinnedGroup;
    rest.reserve(items.size());
    for (const ClipItem &item : items) {
        if (!lowerQuery.isEmpty() && !passes(item, lowerQuery, decomposedQuery))
            continue;
        (isInPinnedGroup(store, item) ? pinnedGroup : rest).push_back(&item);
    }
    std::stable_sort(pinnedGroup.begin(), pinnedGroup.end(),
        [](const ClipItem *a, const ClipItem *b) { return HistoryStore::pinnedAtAscending(*a, *b); });
    QList<ClipItem> result;
    result.reserve(qsizetype(rest.size() + pinnedGroup.size()));
    for (const ClipItem *item : rest)
        result.append(*item);
    for (const ClipItem *item : pinnedGroup)
        result.append(*item);
    return result;
}

QList<ClipItem> visibleItems(const HistoryStore &store, const QString &query)
{
    MemoKey key {store.revision(), store.justPinned(), store.justUnpinned()};
    auto &memo = visibleListMemo();
    if (memo && memo->key == key) {
        if (memo->query == query)
            return memo->result;
        // The memo's rows are already grouped and in order; filtering keeps both.
        if (narrows(memo->query, query)) {
            QList<ClipItem> result = filterAndGroup(store, memo->result, query);
            memo = Memo {std::move(key), query, result};
            return result;
        }
    }
    if (store.revision() != lastPrunedRevision()) {
        lastPrunedRevision() = store.revision();
        pruneSearchTextCache(store.items());
    }
    QList<ClipItem> result = filterAndGroup(store, store.items(), query);
    memo = Memo {std::move(key), query, result};
    return result;
}

void resetVisibleListForTesting()
{
    visibleListMemo().reset();
    searchTextCache().clear();
    lastPrunedRevision() = -1;
}
