// CanvasStore selection: selecting, cycling through items, group and frame closure, reading order.
#include "canvas/model/canvas_store.h"

#include "canvas/model/stroke_geometry.h"

#include <algorithm>
#include <cmath>

// MARK: Selection

std::optional<QUuid> CanvasStore::selectedID() const
{
    // Zero and several selected items both give nullopt, so a caller gets an id only when exactly
    // one item is selected.
    return m_selectedIDs.size() == 1 ? std::optional(*m_selectedIDs.begin()) : std::nullopt;
}

void CanvasStore::select(std::optional<QUuid> id)
{
    setSelectedIDs(id ? QSet<QUuid> {*id} : QSet<QUuid>());
}

void CanvasStore::selectAll()
{
    QSet<QUuid> ids;
    for (const CanvasItem &item : std::as_const(m_items))
        ids.insert(item.id);
    setSelectedIDs(ids);
}

std::optional<QUuid> CanvasStore::groupOf(const QUuid &id) const
{
    const qsizetype index = indexOf(id);
    // An unknown id and an ungrouped item both come back as nullopt; callers cannot tell them
    // apart.
    return index < 0 ? std::nullopt : m_items[index].group;
}

// Without a group, or with an id that matches no item, this falls back to plain select(), which
// replaces the selection with just that id.
void CanvasStore::selectWithGroup(const QUuid &id)
{
    const auto group = groupOf(id);
    if (!group) {
        select(id);
        return;
    }
    QSet<QUuid> ids;
    for (const CanvasItem &item : std::as_const(m_items)) {
        if (item.group == group)
            ids.insert(item.id);
    }
    setSelectedIDs(ids);
}

void CanvasStore::toggleSelection(const QUuid &id)
{
    QSet<QUuid> ids = m_selectedIDs;
    // remove() reports whether the id was there, so one call both tests and deselects; only an
    // absent id is inserted.
    if (!ids.remove(id))
        ids.insert(id);
    setSelectedIDs(ids);
}

bool CanvasStore::selectionIsOneGroup() const
{
    // The outer optional says whether a selected item has been seen yet, the inner one is that
    // item's group, which may itself be unset. Flattening them would confuse "nothing selected"
    // with "first item is ungrouped".
    std::optional<std::optional<QUuid>> first;
    for (const CanvasItem &item : m_items) {
        if (!m_selectedIDs.contains(item.id))
            continue;
        if (!first)
            first = item.group;
        // An ungrouped item fails at once, even when it is the only one selected. Unselected
        // members of the group are not looked at, so part of a group still counts as one group.
        if (!*first || item.group != *first)
            return false;
    }
    return first.has_value();
}

// Steps through the non-arrow items in reading order, wrapping at both ends, and treats a group as
// a single stop: it walks past the rest of the current group, then selects whatever it lands on
// with its whole group.
void CanvasStore::cycleSelection(bool backward)
{
    QList<CanvasItem> candidates;
    for (const CanvasItem &item : std::as_const(m_items)) {
        if (!item.isArrow())
            candidates.append(item);
    }
    candidates = sortedInReadingOrder(std::move(candidates));
    const qsizetype n = candidates.size();
    if (n == 0)
        return;
    // QSet has no defined order, so with several items selected the anchor is an arbitrary one of
    // them. For a selected group this does not matter, since the walk below leaves the group from
    // any member.
    const std::optional<QUuid> anchor
        = m_selectedIDs.isEmpty() ? std::nullopt : std::optional(*m_selectedIDs.begin());
    qsizetype anchorIndex = -1;
    for (qsizetype i = 0; anchor && i < n; ++i) {
        if (candidates[i].id == *anchor) {
            anchorIndex = i;
            break;
        }
    }
    const qsizetype step = backward ? -1 : 1;
    // C++ keeps the sign of the dividend in %, so n is added before the second %: with n = 5,
    // index -1 gives (-1 + 5) % 5 = 4, and 5 gives 0.
    const auto wrap = [n](qsizetype i) { return ((i % n) + n) % n; };
    // No anchor among the candidates, as when nothing or an arrow is selected, starts at the first
    // item, or at the last when going backward.
    qsizetype index = anchorIndex < 0 ? (backward ? n - 1 : 0) : wrap(anchorIndex + step);
    if (const auto group = anchor ? groupOf(*anchor) : std::nullopt) {
        // The walked limit ends the loop when every candidate belongs to the anchor's group;
        // without it the walk would circle forever.
        for (qsizetype walked = 0; walked < n && candidates[index].group == group; ++walked)
            index = wrap(index + step);
    }
    selectWithGroup(candidates[index].id);
}

// Grows the set until it stops changing: a joined item brings its group, a joined frame brings
// what it encloses, and either can trigger the other. Each group and frame is expanded once, so
// the loop ends even when frames and groups contain one another.
QSet<QUuid> CanvasStore::selectionClosure(const QSet<QUuid> &ids) const
{
    QSet<QUuid> result = ids;
    QSet<QUuid> seenGroups;
    QSet<qsizetype> seenFrames;
    // Items a frame could still pull in; shrinks as they join.
    QList<qsizetype> outside;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (!m_items[i].isArrow())
            outside.append(i);
    }
    const auto join = [&](const QUuid &id) {
        if (result.contains(id))
            return false;
        result.insert(id);
        return true;
    };
    bool added = true;
    while (added) {
        added = false;
        QSet<QUuid> newGroups;
        for (const CanvasItem &item : m_items) {
            if (item.group && !seenGroups.contains(*item.group) && result.contains(item.id))
                newGroups.insert(*item.group);
        }
        if (!newGroups.isEmpty()) {
            seenGroups += newGroups;
            for (const CanvasItem &item : m_items) {
                // join() stands left of || on purpose: the other way round, short-circuiting would
                // skip the remaining members after the first one added.
                if (item.group && newGroups.contains(*item.group))
                    added = join(item.id) || added;
            }
        }
        for (qsizetype f = 0; f < m_items.size(); ++f) {
            const CanvasItem &frame = m_items[f];
            if (!frame.isFrame() || seenFrames.contains(f) || !result.contains(frame.id))
                continue;
            seenFrames.insert(f);
            // Items that joined through a group or an earlier frame are dropped first, so each
            // later frame tests fewer rectangles.
            outside.removeIf([&](qsizetype i) { return result.contains(m_items[i].id); });
            for (const qsizetype i : std::as_const(outside)) {
                if (encloses(frame.rect(), m_items[i].rect()))
                    added = join(m_items[i].id) || added;
            }
        }
    }
    // Arrows may have joined through a group and can bring their group in, but they are left out
    // of the answer, as are ids that match no item.
    QSet<QUuid> closure;
    QSet<QUuid> arrows;
    for (const CanvasItem &item : m_items) {
        if (item.isArrow())
            arrows.insert(item.id);
        else if (result.contains(item.id))
            closure.insert(item.id);
    }
    return closure - arrows;
}

// MARK: Reading order

bool readingOrder(const CanvasItem &a, const CanvasItem &b)
{
    // Items up to 40 apart vertically count as one row and go by x. That makes the order
    // non-transitive: with (x, y) of A (2, 0), B (1, 30) and C (0, 60), B precedes A and C
    // precedes B, yet A precedes C.
    if (std::fabs(a.y - b.y) > 40)
        return a.y < b.y;
    return a.x < b.x;
}

namespace {

using Items = QList<CanvasItem>;

// Each element moves before the earlier ones for as long as it comes before them.
void insertionSort(Items &items, qsizetype begin, qsizetype sortedEnd, qsizetype end)
{
    // [begin, sortedEnd) must already be in order; sorting resumes after it, and at least one item
    // is taken as sorted.
    for (qsizetype i = std::max(sortedEnd, begin + 1); i < end; ++i) {
        CanvasItem moving = std::move(items[i]);
        qsizetype j = i;
        for (; j > begin && readingOrder(moving, items[j - 1]); --j)
            items[j] = std::move(items[j - 1]);
        items[j] = std::move(moving);
    }
}

// Merges [low, mid) and [mid, high), taking from the left unless the right comes first.
void merge(Items &items, qsizetype low, qsizetype mid, qsizetype high)
{
    // The left part is copied out because writing starts at low. The write position cannot pass r,
    // so unread right items are never overwritten, and any left over are already in place.
    Items left(items.begin() + low, items.begin() + mid);
    qsizetype l = 0, r = mid, out = low;
    while (l < left.size() && r < high)
        items[out++] = readingOrder(items[r], left[l]) ? std::move(items[r++]) : std::move(left[l++]);
    while (l < left.size())
        items[out++] = std::move(left[l++]);
}

qsizetype minimumRunLength(qsizetype count)
{
    constexpr int bits = 6;
    if (count < (1 << bits))
        return count;
    int offset = 0;
    while ((count >> offset) >= (1 << bits))
        ++offset;
    // For 64 items or more the result lies between 32 and 64: the top six bits, plus one if any
    // shifted-out bit was set. 200 gives 50, while 201 gives 51.
    const qsizetype mask = (qsizetype(1) << offset) - 1;
    return (count >> offset) + ((count & mask) == 0 ? 0 : 1);
}

// The end of the run starting at `start`; a strictly descending run is reversed in place.
qsizetype nextRun(Items &items, qsizetype start)
{
    const qsizetype n = items.size();
    qsizetype end = start + 1;
    if (end >= n)
        return end;
    // Only a strict descent is reversed, so items that tie keep their original order.
    if (readingOrder(items[end], items[end - 1])) {
        while (end < n && readingOrder(items[end], items[end - 1]))
            ++end;
        std::reverse(items.begin() + start, items.begin() + end);
    } else {
        while (end < n && !readingOrder(items[end], items[end - 1]))
            ++end;
    }
    return end;
}

struct Run
{
    qsizetype begin;
    qsizetype end;
    qsizetype size() const { return end - begin; }
};

// Runs i - 1 and i must be neighbours in the list, the first ending where the second begins; the
// left entry then covers both.
void mergeRunsAt(Items &items, QList<Run> &runs, qsizetype i)
{
    merge(items, runs[i - 1].begin, runs[i].begin, runs[i].end);
    runs[i - 1].end = runs[i].end;
    runs.removeAt(i);
}

// Keeps the run sizes balanced, as the standard stable sort does.
void mergeTopRuns(Items &items, QList<Run> &runs)
{
    while (runs.size() > 1) {
        qsizetype last = runs.size() - 1;
        // When an older run is no longer than the two after it combined, the middle run merges
        // with its smaller neighbour. Sizes 30, 20, 10 merge the last two into 30, 30, and those
        // then merge into 60.
        if (last >= 3 && runs[last - 3].size() <= runs[last - 2].size() + runs[last - 1].size()) {
            if (runs[last - 2].size() < runs[last].size())
                --last;
        } else if (last >= 2 && runs[last - 2].size() <= runs[last - 1].size() + runs[last].size()) {
            if (runs[last - 2].size() < runs[last].size())
                --last;
        } else if (runs[last - 1].size() > runs[last].size()) {
            break;
        }
        mergeRunsAt(items, runs, last);
    }
}

} // namespace

QList<CanvasItem> sortedInReadingOrder(QList<CanvasItem> items)
{
    // The comparator is not a strict weak order, so std::sort is out; the outcome must
    // follow these exact steps.
    const qsizetype n = items.size();
    if (n < 64) {
        insertionSort(items, 0, 1, n);
        return items;
    }
    const qsizetype minRun = minimumRunLength(n);
    QList<Run> runs;
    for (qsizetype start = 0; start < n;) {
        qsizetype end = nextRun(items, start);
        // A natural run shorter than minRun is lengthened by insertion, which starts from the part
        // already in order.
        if (end < n && end - start < minRun) {
            const qsizetype extended = std::min(n, start + minRun);
            insertionSort(items, start, end, extended);
            end = extended;
        }
        runs.append(Run {start, end});
        mergeTopRuns(items, runs);
        start = end;
    }
    while (runs.size() > 1)
        mergeRunsAt(items, runs, runs.size() - 1);
    return items;
}
