// CanvasStore saving: the items and board settings written to the working folder.
#include "canvas/model/canvas_store.h"

#include "canvas/model/canvas_store_files.h"
#include "platform/held_folder.h"
#include "platform/json_format.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "platform/serial_queue.h"

#include <QPointer>
#include <cmath>

namespace {

using CanvasStoreFiles::boardFileName;
using CanvasStoreFiles::canvasFileName;

} // namespace

// What one save writes, taken on the main thread. The lists are shared with the store, which
// copies its own before changing them, so the writer reads them unlocked.
struct CanvasStore::ItemsSave
{
    QList<CanvasItem> items;
    QHash<QUuid, QJsonObject> extraFields;
    QList<QJsonValue> preserved;
    std::shared_ptr<const HeldFolder> folder;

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
        const bool saved = folder->writeAtomically(canvasFileName, data);
        // Handed on even when the disk turned it away: a document file elsewhere can hold it.
        if (written)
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
    return {m_items, m_extraFields, m_preserved, m_held};
}

bool CanvasStore::saveItems(QByteArray *written)
{
    const ItemsSave save = beginSave();
    bool saved = false;
    saveQueue().sync([&] { saved = save.write(written); });
    Q_EMIT itemsWritten(saved);
    return saved;
}

void CanvasStore::saveItemsInBackground()
{
    m_saveSubmitted = true;
    const QPointer<CanvasStore> self(this);
    saveQueue().async([save = beginSave(), self] {
        const bool saved = save.write(nullptr);
        platform().mainQueue->async([self, saved] {
            if (self)
                Q_EMIT self->itemsWritten(saved);
        });
    });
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
    const bool written = m_held->writeAtomically(boardFileName, JsonFormat::serialize(object));
    metaUnwritten = metaUnwritten || written;
    return written;
}
