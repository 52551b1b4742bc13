#include "canvas/model/canvas_store.h"

#include "canvas/model/canvas_colors.h"
#include "canvas/model/stroke_geometry.h"
#include "platform/clock.h"
#include "platform/file_utils.h"
#include "platform/json_format.h"
#include "platform/platform.h"
#include "platform/serial_queue.h"
#include "platform/undo_manager.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <vector>

namespace {

const QString canvasFileName = QStringLiteral("canvas.json");
const QString boardFileName = QStringLiteral("board.json");
constexpr double duplicateOffset = 24;
constexpr double resizeTolerance = 0.5;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isUnknownKind(const QJsonValue &kind)
{
    return kind.isString() && !CanvasItem::knownKinds().contains(kind.toString());
}

enum class EntryRead : quint8 { Dropped, Item, Unknown };

EntryRead readEntry(const QJsonValue &entry, CanvasItem &item, QJsonObject &extra)
{
    if (!entry.isObject())
        return EntryRead::Dropped;
    const QJsonObject object = entry.toObject();
    const bool read = readCanvasItem(object, item, &extra);
    // An entry of a kind this program does not draw is kept whole, read or not; the kind is
    // looked up apart only for an entry that could not be read.
    const bool unknownKind = read ? item.kind && !CanvasItem::knownKinds().contains(*item.kind)
                                  : isUnknownKind(object.value(QLatin1StringView("kind")));
    if (unknownKind)
        return EntryRead::Unknown;
    return read && item.isValid() ? EntryRead::Item : EntryRead::Dropped;
}

// Reads entries [begin, end) into the items at the same places.
void readEntryRange(const QJsonArray &entries, qsizetype begin, qsizetype end, CanvasItem *items,
    EntryRead *reads, QHash<QUuid, QJsonObject> &extras)
{
    for (qsizetype index = begin; index < end; ++index) {
        QJsonObject extra;
        reads[index] = readEntry(entries.at(index), items[index], extra);
        if (reads[index] == EntryRead::Item && !extra.isEmpty())
            extras.insert(items[index].id, extra);
    }
}

// A large canvas is read on several threads: it is opened while the person waits. Each
// entry lands in the item at its own place, so file order needs no merging.
std::vector<EntryRead> readEntries(
    const QJsonArray &entries, CanvasItem *items, QHash<QUuid, QJsonObject> &extras)
{
    constexpr qsizetype entriesPerThread = 1500;
    constexpr qsizetype mostThreads = 4;
    const qsizetype count = entries.size();
    const qsizetype threads = std::clamp<qsizetype>(
        std::min<qsizetype>(count / entriesPerThread, QThread::idealThreadCount()), 1, mostThreads);
    std::vector<EntryRead> reads(count, EntryRead::Dropped);
    std::vector<QHash<QUuid, QJsonObject>> otherExtras(threads - 1);
    std::vector<std::future<void>> others;
    const qsizetype share = (count + threads - 1) / threads;
    for (qsizetype t = 1; t < threads; ++t) {
        const qsizetype begin = std::min(count, t * share);
        const qsizetype end = std::min(count, begin + share);
        others.push_back(std::async(std::launch::async, readEntryRange, std::cref(entries), begin, end, items,
            reads.data(), std::ref(otherExtras[t - 1])));
    }
    readEntryRange(entries, 0, std::min(count, share), items, reads.data(), extras);
    for (std::future<void> &other : others)
        other.get();
    for (const QHash<QUuid, QJsonObject> &more : otherExtras)
        extras.insert(more);
    return reads;
}

} // namespace

CanvasStore::CanvasStore(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_lastUndoAt(-std::numeric_limits<double>::infinity())
{
    QDir().mkpath(m_folder);
    load();
}

CanvasStore::~CanvasStore()
{
    *m_alive = false;
    if (m_previewSubmitted)
        previewQueue().drain();
    finishSaves();
    // Jobs hold the store weakly; cancelling only spares them a wasted wake-up.
    for (const WorkItemPtr &job : {pendingWrite, quietUndoWork, previewWork}) {
        if (job)
            job->cancel();
    }
}

void CanvasStore::setItems(const QList<CanvasItem> &items)
{
    m_items = items;
    Q_EMIT stateChanged();
}

void CanvasStore::setSelectedIDs(const QSet<QUuid> &ids)
{
    m_selectedIDs = ids;
    Q_EMIT stateChanged();
}

void CanvasStore::setDrafts(const QHash<QUuid, QRectF> &drafts)
{
    m_drafts = drafts;
    Q_EMIT stateChanged();
}

void CanvasStore::setDraft(const QUuid &id, const QRectF &frame)
{
    m_drafts.insert(id, frame);
    Q_EMIT stateChanged();
}

void CanvasStore::setEditingID(std::optional<QUuid> id)
{
    m_editingID = id;
    Q_EMIT stateChanged();
}

void CanvasStore::setCroppingID(std::optional<QUuid> id)
{
    m_croppingID = id;
    Q_EMIT stateChanged();
}

void CanvasStore::setCropUnit(const QRectF &unit)
{
    m_cropUnit = unit;
    Q_EMIT stateChanged();
}

void CanvasStore::setCropFrame(const QRectF &frame)
{
    m_cropFrame = frame;
    Q_EMIT stateChanged();
}

void CanvasStore::setDrawingNoteID(std::optional<QUuid> id)
{
    m_drawingNoteID = id;
    Q_EMIT stateChanged();
}

void CanvasStore::setNotePen(const NotePen &pen)
{
    m_notePen = pen;
    Q_EMIT stateChanged();
}

UndoManager *CanvasStore::undoManager() const
{
    return m_undoManager.data();
}

void CanvasStore::setUndoManager(UndoManager *manager)
{
    m_undoManager = manager;
}

qsizetype CanvasStore::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == id)
            return i;
    }
    return -1;
}

// MARK: Loading and saving

void CanvasStore::load()
{
    const QDir dir(m_folder);
    const QJsonDocument document = QJsonDocument::fromJson(readFile(dir.filePath(canvasFileName)));
    const QJsonArray entries = document.isArray() ? document.array() : QJsonArray();

    m_preserved.clear();
    m_extraFields.clear();

    // Raw entries kept whole, by their place in the file, so late additions keep file order.
    QMap<qsizetype, QJsonValue> preserved;
    QList<CanvasItem> kept(entries.size());
    QList<qsizetype> keptIndex;
    keptIndex.reserve(entries.size());
    const std::vector<EntryRead> reads = readEntries(entries, kept.data(), m_extraFields);
    qsizetype last = 0;
    for (qsizetype index = 0; index < entries.size(); ++index) {
        if (reads[index] == EntryRead::Unknown)
            preserved.insert(index, entries.at(index));
        if (reads[index] != EntryRead::Item)
            continue;
        if (last != index)
            kept[last] = std::move(kept[index]);
        keptIndex.append(index);
        ++last;
    }
    kept.resize(last);
    m_droppedCount = int(entries.size() - kept.size() - preserved.size());

    // Arrows need both ends. An arrow to a raw entry of an unknown kind is kept raw beside
    // it, since the program cannot draw it but must not lose it. An arrow may end at another
    // arrow, so this repeats until nothing changes; an arrow that loses its end only because
    // an arrow it names went here is counted as dropped, as the document must say.
    QSet<QUuid> keptIDs;
    for (const CanvasItem &item : kept)
        keptIDs.insert(item.id);
    QSet<QUuid> rawIDs;
    for (const QJsonValue &entry : preserved) {
        if (const auto id = JsonFormat::uuidMember(entry.toObject(), QStringLiteral("id")))
            rawIDs.insert(*id);
    }
    const auto endIsKnown = [&](const std::optional<QUuid> &end) {
        return end && (keptIDs.contains(*end) || rawIDs.contains(*end));
    };
    const QSet<QUuid> loadedIDs = keptIDs;
    const auto endWasLoaded
        = [&](const std::optional<QUuid> &end) { return end && loadedIDs.contains(*end); };
    for (bool removed = true; removed;) {
        removed = false;
        qsizetype last = 0;
        for (qsizetype i = 0; i < kept.size(); ++i) {
            const CanvasItem &item = kept.at(i);
            if (!item.isArrow() || (keptIDs.contains(*item.from) && keptIDs.contains(*item.to))) {
                if (last != i) {
                    kept[last] = std::move(kept[i]);
                    keptIndex[last] = keptIndex[i];
                }
                ++last;
                continue;
            }
            removed = true;
            keptIDs.remove(item.id);
            m_extraFields.remove(item.id);
            if (endIsKnown(item.from) && endIsKnown(item.to)) {
                preserved.insert(keptIndex.at(i), entries.at(keptIndex.at(i)));
                rawIDs.insert(item.id);
            } else if (endWasLoaded(item.from) && endWasLoaded(item.to)) {
                ++m_droppedCount;
            }
        }
        kept.resize(last);
        keptIndex.resize(last);
    }
    m_preserved = preserved.values();
    m_items = std::move(kept);

    const QJsonDocument board = QJsonDocument::fromJson(readFile(dir.filePath(boardFileName)));
    meta = canvasMetaFromJson(board.object()).value_or(CanvasMeta {});
    m_extraMeta = board.object();
    for (const QString &key : CanvasMeta::keys())
        m_extraMeta.remove(key);

    m_selectedIDs.clear();
    m_editingID.reset();
    m_drawingNoteID.reset();
    m_croppingID.reset();
    erasing = false;
    m_drafts.clear();
    freshText.clear();
    draftText.clear();
    draftTitle.clear();
    Q_EMIT stateChanged();
    if (onItemsGone)
        onItemsGone({});

    const QStringList present
        = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    m_missingAtOpen = referencedPictureNames() - QSet<QString>(present.begin(), present.end());
    m_images.clear();
    m_fullImages.clear();
}

// What one save writes, taken on the main thread. The lists are shared with the store, which
// copies its own before changing them, so the writer reads them unlocked.
struct CanvasStore::ItemsSave
{
    QList<CanvasItem> items;
    QHash<QUuid, QJsonObject> extraFields;
    QList<QJsonValue> preserved;
    QString file;

    bool write(QByteArray *written) const
    {
        QByteArray data("[");
        for (const CanvasItem &item : items) {
            if (data.size() > 1)
                data.append(',');
            if (!appendJson(data, item, extraFields.value(item.id)))
                return false;
        }
        for (const QJsonValue &entry : preserved) {
            if (data.size() > 1)
                data.append(',');
            JsonFormat::appendValue(data, entry);
        }
        data.append(']');
        const bool saved = FileUtils::writeAtomically(file, data);
        if (saved && written)
            *written = std::move(data);
        return saved;
    }
};

CanvasStore::ItemsSave CanvasStore::beginSave()
{
    commitEditing();
    if (pendingWrite) {
        pendingWrite->cancel();
        pendingWrite.reset();
    }
    schedulePreview();
    return {m_items, m_extraFields, m_preserved, QDir(m_folder).filePath(canvasFileName)};
}

bool CanvasStore::saveItems(QByteArray *written)
{
    const ItemsSave save = beginSave();
    bool saved = false;
    saveQueue().sync([&] { saved = save.write(written); });
    return saved;
}

void CanvasStore::saveItemsInBackground()
{
    m_saveSubmitted = true;
    saveQueue().async([save = beginSave()] { save.write(nullptr); });
}

void CanvasStore::finishSaves()
{
    if (m_saveSubmitted)
        saveQueue().drain();
}

SerialQueue &CanvasStore::saveQueue()
{
    return platform().dispatcher->serialQueue(QStringLiteral("tavelko.canvas.save"));
}

bool CanvasStore::saveMeta()
{
    const auto encoded = toJson(meta);
    if (!encoded)
        return false;
    QJsonObject object = *encoded;
    for (auto it = m_extraMeta.begin(); it != m_extraMeta.end(); ++it) {
        if (!object.contains(it.key()))
            object.insert(it.key(), it.value());
    }
    // A newer producer's format number survives; anything older or odd becomes ours.
    const QJsonValue format = object.value(QStringLiteral("format"));
    const double number = format.isDouble() ? format.toDouble() : 0;
    const bool integral = std::isfinite(number) && std::trunc(number) == number;
    if (!integral || number < 3)
        object.insert(QStringLiteral("format"), 2);
    return FileUtils::writeAtomically(QDir(m_folder).filePath(boardFileName), JsonFormat::serialize(object));
}

void CanvasStore::changed()
{
    if (isScratch)
        return;
    ++m_changeCount;
    previewDirty = true;
    if (pendingWrite)
        pendingWrite->cancel();
    const QPointer<CanvasStore> self(this);
    pendingWrite = platform().mainQueue->asyncAfter(writeDelay, [self] {
        if (self)
            self->saveItemsInBackground();
    });
}

void CanvasStore::changedWithoutUndo()
{
    changed();
    if (onChange)
        onChange();
}

QSet<QString> CanvasStore::referencedPictureNames() const
{
    QSet<QString> names;
    for (const CanvasItem &item : m_items) {
        if (item.imageName)
            names.insert(*item.imageName);
        if (item.linkImage)
            names.insert(*item.linkImage);
    }
    return names;
}

bool CanvasStore::hasClip(const QUuid &id) const
{
    return std::any_of(
        m_items.begin(), m_items.end(), [&id](const CanvasItem &item) { return item.sourceID == id; });
}

// MARK: Undo checkpoints

void CanvasStore::registerUndo(const QString &actionName, const std::optional<QList<CanvasItem>> &before)
{
    quietUndoID.reset();
    UndoManager *manager = m_undoManager.data();
    if (!manager)
        return;
    const double now = platform().clock->monotonic();
    if (manager->groupsByEvent() && manager->groupingLevel() == 1 && now - m_lastUndoAt > undoGroupInterval) {
        manager->endUndoGrouping();
        manager->beginUndoGrouping();
    }
    m_lastUndoAt = now;
    const QList<CanvasItem> snapshot = before.value_or(m_items);
    const QPointer<CanvasStore> self(this);
    manager->registerUndo(this, [self, snapshot, actionName] {
        if (self)
            self->restore(snapshot, actionName);
    });
    manager->setActionName(actionName);
}

void CanvasStore::restore(const QList<CanvasItem> &snapshot, const QString &actionName)
{
    registerUndo(actionName);
    QSet<QUuid> vanished;
    for (const CanvasItem &item : std::as_const(m_items))
        vanished.insert(item.id);
    QSet<QUuid> present;
    for (const CanvasItem &item : snapshot)
        present.insert(item.id);
    vanished -= present;
    m_items = snapshot;
    m_selectedIDs &= present;
    itemsVanished(vanished);
    // Every undo or redo ends drawing on a note.
    m_drawingNoteID.reset();
    erasing = false;
    Q_EMIT stateChanged();
    changed();
}

void CanvasStore::itemsVanished(const QSet<QUuid> &ids)
{
    bool edited = false;
    if (m_editingID && ids.contains(*m_editingID)) {
        m_editingID.reset();
        edited = true;
    }
    if (m_drawingNoteID && ids.contains(*m_drawingNoteID)) {
        m_drawingNoteID.reset();
        erasing = false;
        edited = true;
    }
    if (m_croppingID && ids.contains(*m_croppingID)) {
        m_croppingID.reset();
        edited = true;
    }
    if (edited)
        Q_EMIT stateChanged();
    if (onItemsGone)
        onItemsGone(ids);
}

void CanvasStore::setLight(bool light)
{
    if (meta.light.value_or(false) == light)
        return;
    if (UndoManager *manager = m_undoManager.data()) {
        const QPointer<CanvasStore> self(this);
        manager->registerUndo(this, [self, light] {
            if (self)
                self->setLight(!light);
        });
        manager->setActionName(light ? QStringLiteral("Light Canvas") : QStringLiteral("Dark Canvas"));
    }
    meta.light = light ? std::optional(true) : std::nullopt;
    Q_EMIT stateChanged();
    saveMeta();
    previewDirty = true;
    schedulePreview();
    if (onChange)
        onChange();
    if (onThemeChange)
        onThemeChange();
}

void CanvasStore::resetQuietUndo()
{
    quietUndoID.reset();
}

void CanvasStore::setTextColor(const QColor &color, const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    if (quietUndoID != id) {
        registerUndo(QStringLiteral("Text Colour"));
        quietUndoID = id;
    }
    m_items[index].textColor = hexString(color);
    Q_EMIT stateChanged();
    changedWithoutUndo();
    if (quietUndoWork)
        quietUndoWork->cancel();
    const QPointer<CanvasStore> self(this);
    quietUndoWork = platform().mainQueue->asyncAfter(quietUndoInterval, [self] {
        if (self)
            self->resetQuietUndo();
    });
}

// MARK: Selection

std::optional<QUuid> CanvasStore::selectedID() const
{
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
    return index < 0 ? std::nullopt : m_items[index].group;
}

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
    if (!ids.remove(id))
        ids.insert(id);
    setSelectedIDs(ids);
}

bool CanvasStore::selectionIsOneGroup() const
{
    std::optional<std::optional<QUuid>> first;
    for (const CanvasItem &item : m_items) {
        if (!m_selectedIDs.contains(item.id))
            continue;
        if (!first)
            first = item.group;
        if (!*first || item.group != *first)
            return false;
    }
    return first.has_value();
}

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
    const auto wrap = [n](qsizetype i) { return ((i % n) + n) % n; };
    qsizetype index = anchorIndex < 0 ? (backward ? n - 1 : 0) : wrap(anchorIndex + step);
    if (const auto group = anchor ? groupOf(*anchor) : std::nullopt) {
        for (qsizetype walked = 0; walked < n && candidates[index].group == group; ++walked)
            index = wrap(index + step);
    }
    selectWithGroup(candidates[index].id);
}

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
                if (item.group && newGroups.contains(*item.group))
                    added = join(item.id) || added;
            }
        }
        for (qsizetype f = 0; f < m_items.size(); ++f) {
            const CanvasItem &frame = m_items[f];
            if (!frame.isFrame() || seenFrames.contains(f) || !result.contains(frame.id))
                continue;
            seenFrames.insert(f);
            outside.removeIf([&](qsizetype i) { return result.contains(m_items[i].id); });
            for (const qsizetype i : std::as_const(outside)) {
                if (encloses(frame.rect(), m_items[i].rect()))
                    added = join(m_items[i].id) || added;
            }
        }
    }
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

// MARK: Arrangement

void CanvasStore::groupSelection()
{
    QSet<QUuid> members;
    for (const CanvasItem &item : std::as_const(m_items)) {
        if (!item.isArrow() && m_selectedIDs.contains(item.id))
            members.insert(item.id);
    }
    if (members.size() < 2)
        return;
    registerUndo(QStringLiteral("Group"));
    const QUuid group = QUuid::createUuid();
    for (CanvasItem &item : m_items) {
        if (members.contains(item.id))
            item.group = group;
    }
    Q_EMIT stateChanged();
    changed();
}

void CanvasStore::ungroupSelection()
{
    const bool anyGrouped = std::any_of(m_items.cbegin(), m_items.cend(),
        [this](const CanvasItem &item) { return item.group && m_selectedIDs.contains(item.id); });
    if (!anyGrouped)
        return;
    registerUndo(QStringLiteral("Ungroup"));
    for (CanvasItem &item : m_items) {
        if (m_selectedIDs.contains(item.id))
            item.group.reset();
    }
    Q_EMIT stateChanged();
    changed();
}

void CanvasStore::moveSelection(double dx, double dy)
{
    if (m_selectedIDs.isEmpty())
        return;
    registerUndo(QStringLiteral("Move"));
    const QSet<QUuid> moving = selectionClosure(m_selectedIDs);
    for (CanvasItem &item : m_items) {
        if (!moving.contains(item.id))
            continue;
        item.x += dx;
        item.y += dy;
        clampGeometry(item);
    }
    Q_EMIT stateChanged();
    changed();
}

void CanvasStore::endDrag()
{
    if (m_drafts.isEmpty())
        return;
    const QHash<QUuid, QRectF> drafts = std::exchange(m_drafts, {});
    bool resized = false;
    for (auto it = drafts.begin(); it != drafts.end() && !resized; ++it) {
        const qsizetype index = indexOf(it.key());
        const QRectF frame = it.value().normalized();
        resized = index >= 0
            && (std::fabs(m_items.at(index).width - frame.width()) > resizeTolerance
                || std::fabs(m_items.at(index).height - frame.height()) > resizeTolerance);
    }
    registerUndo(resized ? QStringLiteral("Resize") : QStringLiteral("Move"));
    for (CanvasItem &item : m_items) {
        const auto draft = drafts.constFind(item.id);
        if (draft == drafts.constEnd())
            continue;
        const QRectF frame = draft->normalized();
        item.x = frame.x();
        item.y = frame.y();
        item.width = frame.width();
        item.height = frame.height();
        clampGeometry(item);
    }
    Q_EMIT stateChanged();
    changed();
}

void CanvasStore::deleteSelection()
{
    if (m_selectedIDs.isEmpty())
        return;
    registerUndo(m_selectedIDs.size() == 1 ? QStringLiteral("Delete") : QStringLiteral("Delete Items"));
    const QSet<QUuid> gone = m_selectedIDs;
    removeWithArrows(gone);
    m_selectedIDs.clear();
    Q_EMIT stateChanged();
    itemsVanished(gone);
    changed();
}

void CanvasStore::duplicateSelection()
{
    const QSet<QUuid> closure = selectionClosure(m_selectedIDs);
    QList<CanvasItem> sources;
    for (const CanvasItem &item : std::as_const(m_items)) {
        if (!item.isArrow() && closure.contains(item.id))
            sources.append(item);
    }
    if (sources.isEmpty())
        return;
    registerUndo(sources.size() == 1 ? QStringLiteral("Duplicate") : QStringLiteral("Duplicate Items"));

    QHash<QUuid, QUuid> copyOf;
    QHash<QUuid, QUuid> newGroup;
    QList<CanvasItem> frameCopies;
    QList<CanvasItem> otherCopies;
    for (const CanvasItem &source : std::as_const(sources)) {
        CanvasItem copy = source;
        copy.id = QUuid::createUuid();
        copy.x += duplicateOffset;
        copy.y += duplicateOffset;
        clampGeometry(copy);
        if (source.group)
            copy.group = freshGroup(newGroup, *source.group);
        if (source.isNote() && source.title && !source.title->isEmpty())
            copy.title = *source.title + QStringLiteral(" copy");
        copyOf.insert(source.id, copy.id);
        (copy.isFrame() ? frameCopies : otherCopies).append(copy);
    }
    for (CanvasItem copy : joiningArrows(m_items, copyOf)) {
        copy.id = QUuid::createUuid();
        otherCopies.append(copy);
    }
    placeCopies(frameCopies, otherCopies);

    QSet<QUuid> selection;
    for (const QUuid &id : std::as_const(m_selectedIDs)) {
        if (const auto copy = copyOf.constFind(id); copy != copyOf.constEnd())
            selection.insert(*copy);
    }
    m_selectedIDs = selection;
    Q_EMIT stateChanged();
    changed();
}

void CanvasStore::removeWithArrows(const QSet<QUuid> &ids)
{
    m_items.removeIf([&ids](const CanvasItem &item) {
        return ids.contains(item.id)
            || (item.isArrow()
                && ((item.from && ids.contains(*item.from)) || (item.to && ids.contains(*item.to))));
    });
}

qsizetype CanvasStore::afterLastFrame() const
{
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        if (m_items.at(i).isFrame())
            return i + 1;
    }
    return 0;
}

void CanvasStore::placeCopies(const QList<CanvasItem> &frames, const QList<CanvasItem> &others)
{
    const qsizetype at = afterLastFrame();
    m_items.reserve(m_items.size() + frames.size() + others.size());
    m_items.append(frames);
    std::rotate(m_items.begin() + at, m_items.end() - frames.size(), m_items.end());
    m_items.append(others);
}

QUuid CanvasStore::freshGroup(QHash<QUuid, QUuid> &groups, const QUuid &group)
{
    auto mapped = groups.find(group);
    if (mapped == groups.end())
        mapped = groups.insert(group, QUuid::createUuid());
    return *mapped;
}

QList<CanvasItem> CanvasStore::joiningArrows(const QList<CanvasItem> &items, const QHash<QUuid, QUuid> &idMap)
{
    QList<CanvasItem> arrows;
    for (const CanvasItem &item : items) {
        if (!item.isArrow() || !item.from || !item.to)
            continue;
        const auto from = idMap.constFind(*item.from);
        const auto to = idMap.constFind(*item.to);
        if (from == idMap.constEnd() || to == idMap.constEnd())
            continue;
        CanvasItem &arrow = arrows.emplace_back(item);
        arrow.from = *from;
        arrow.to = *to;
    }
    return arrows;
}

void CanvasStore::bringToFront(const QUuid &id, bool undoable)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || index == m_items.size() - 1)
        return;
    if (undoable)
        registerUndo(QStringLiteral("Bring to Front"));
    m_items.append(m_items.takeAt(index));
    Q_EMIT stateChanged();
    if (undoable)
        changed();
    else
        changedWithoutUndo();
}

void CanvasStore::sendToBack(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index <= 0)
        return;
    registerUndo(QStringLiteral("Send to Back"));
    m_items.prepend(m_items.takeAt(index));
    Q_EMIT stateChanged();
    changed();
}

void CanvasStore::deleteItem(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    registerUndo(QStringLiteral("Delete"));
    m_items.removeAt(index);
    m_items.removeIf(
        [&id](const CanvasItem &item) { return item.isArrow() && (item.from == id || item.to == id); });
    m_selectedIDs.remove(id);
    Q_EMIT stateChanged();
    itemsVanished({id});
    changed();
}

void CanvasStore::clear()
{
    if (m_items.isEmpty())
        return;
    registerUndo(QStringLiteral("Clear Canvas"));
    QSet<QUuid> ids;
    for (const CanvasItem &item : std::as_const(m_items))
        ids.insert(item.id);
    itemsVanished(ids);
    m_items.clear();
    m_selectedIDs.clear();
    Q_EMIT stateChanged();
    changed();
}

// MARK: Committing typed text

void CanvasStore::commitEditing()
{
    if (!m_editingID)
        return;
    const QUuid id = *m_editingID;
    const qsizetype index = indexOf(id);
    const auto text = draftText.constFind(id);
    if (freshText.contains(id)) {
        // The step comes later, when the fresh text box is committed.
        if (text != draftText.constEnd() && index >= 0) {
            m_items[index].text = *text;
            Q_EMIT stateChanged();
        }
        return;
    }
    if (text != draftText.constEnd() && index >= 0 && m_items.at(index).text != *text)
        setText(id, *text);
    const auto title = draftTitle.constFind(id);
    const qsizetype after = indexOf(id);
    if (title != draftTitle.constEnd() && after >= 0 && m_items.at(after).isNote()
        && m_items.at(after).title != *title)
        setTitle(id, *title);
}

void CanvasStore::setText(const QUuid &id, const QString &text)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || m_items.at(index).text == text)
        return;
    registerUndo(QStringLiteral("Edit Text"));
    m_items[index].text = text;
    Q_EMIT stateChanged();
    changed();
}

void CanvasStore::setTitle(const QUuid &id, const QString &title)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || m_items.at(index).title == title)
        return;
    registerUndo(QStringLiteral("Rename Note"));
    m_items[index].title = title;
    Q_EMIT stateChanged();
    changed();
}

// MARK: Reading order

bool readingOrder(const CanvasItem &a, const CanvasItem &b)
{
    if (std::fabs(a.y - b.y) > 40)
        return a.y < b.y;
    return a.x < b.x;
}

namespace {

using Items = QList<CanvasItem>;

// Each element moves before the earlier ones for as long as it comes before them.
void insertionSort(Items &items, qsizetype begin, qsizetype sortedEnd, qsizetype end)
{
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
