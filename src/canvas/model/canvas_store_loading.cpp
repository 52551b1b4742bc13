// CanvasStore loading: the items and board settings read from the working folder.
#include "canvas/model/canvas_store.h"

#include "canvas/model/canvas_store_files.h"
#include "history/clip_item.h"
#include "platform/held_folder.h"
#include "platform/json_format.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <algorithm>
#include <future>
#include <vector>

namespace {

using CanvasStoreFiles::boardFileName;
using CanvasStoreFiles::canvasFileName;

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

void CanvasStore::load()
{
    // A read follows a new folder put in place: writes go into it from now on.
    holdFolder();
    // A write cut short between naming its file and renaming it left a copy under a temporary
    // name; nothing else of ours would ever remove it before the folder goes.
    m_held->removeLeftoverTemporaries([](const QString &name) {
        return name == canvasFileName || name == boardFileName || isValidImageName(name);
    });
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
