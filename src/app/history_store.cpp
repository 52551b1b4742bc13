/*
 * Keeps the clipboard history in memory and mirrors it to a JSON file. An edit changes a copy of
 * the list, setItems() puts it in place, raises the revision and signals, and save() then queues a
 * write. The constructor resolves the folder and loads the stored list first.
 */
#include "app/history_store.h"

#include "platform/clock.h"
#include "platform/defaults.h"
#include "platform/file_utils.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/serial_queue.h"

#include <QDir>
#include <QFile>

namespace {
std::optional<QString> &resolvedDataFolder()
{
    static std::optional<QString> folder;
    return folder;
}
} // namespace

HistoryStore::HistoryStore(QObject *parent) : QObject(parent)
{
    m_folder = dataFolder();
    m_imagesFolder = m_folder + QStringLiteral("/images");
    prepareFolder();
}

QString HistoryStore::itemsFile() const
{
    return m_folder + QStringLiteral("/items.json");
}

QString HistoryStore::dataFolder()
{
    auto &folder = resolvedDataFolder();
    // Resolved on the first call and then kept. A store that already exists holds its own copy of
    // the path, so a reset affects only stores made later.
    if (!folder)
        folder = Paths::applicationSupport() + QStringLiteral("/Tavelko");
    return *folder;
}

void HistoryStore::resetDataFolderForTesting()
{
    resolvedDataFolder().reset();
}

SerialQueue &HistoryStore::saveQueue()
{
    return platform().dispatcher->serialQueue(QStringLiteral("tavelko.history.save"));
}

void HistoryStore::prepareFolder()
{
    QDir().mkpath(m_imagesFolder);
    load();
}

void HistoryStore::load()
{
    QFile file(itemsFile());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const auto decoded = decodeHistory(file.readAll());
    file.close();
    // A file that cannot be decoded is moved aside and the list stays empty. QFile::rename() does
    // not overwrite, so the previous backup has to go first; only the latest is kept.
    if (!decoded) {
        const QString backup = m_folder + QStringLiteral("/items.json.bak");
        QFile::remove(backup);
        QFile::rename(itemsFile(), backup);
        return;
    }
    setItems(*decoded);
}

void HistoryStore::setItems(QList<ClipItem> items)
{
    m_items = std::move(items);
    ++m_revision;
    Q_EMIT changed();
}

void HistoryStore::save()
{
    // The queue works on its own snapshot, so later edits cannot alter a write in progress. The
    // serial queue keeps the writes in order and the newest list ends up on disk.
    const QList<ClipItem> snapshot = m_items;
    const QString path = itemsFile();
    saveQueue().async([snapshot, path] { FileUtils::writeAtomically(path, encodeHistory(snapshot)); });
}

void HistoryStore::recordSleepTime()
{
    Defaults &defaults = *platform().defaults;
    // The earliest moment wins: sleep at 23:00 followed by quitting at 23:30 leaves 23:00 stored.
    if (defaults.contains(HistoryKeys::sleptAt))
        return;
    defaults.setDate(HistoryKeys::sleptAt, platform().clock->now());
}

void HistoryStore::togglePin(const QUuid &id)
{
    const auto found = std::find_if(
        m_items.cbegin(), m_items.cend(), [&id](const ClipItem &item) { return item.id == id; });
    if (found == m_items.cend())
        return;
    const qsizetype index = found - m_items.cbegin();
    // The two sets cancel each other. Unpinning an old pin enters it in m_justUnpinned, and
    // pinning it again only removes it there, keeping its pinnedAt. A fresh pin that is undone
    // just leaves m_justPinned.
    QList<ClipItem> items = m_items;
    items[index].pinned = !items[index].pinned;
    if (items[index].pinned) {
        // Pinned again while the panel stayed open: back to its old place among the pins.
        if (!m_justUnpinned.remove(id)) {
            m_justPinned.insert(id);
            items[index].pinnedAt = platform().clock->now();
        }
    } else if (!m_justPinned.remove(id)) {
        m_justUnpinned.insert(id);
    }
    setItems(std::move(items));
    save();
}

void HistoryStore::deleteItem(const ClipItem &item)
{
    QList<ClipItem> kept = m_items;
    kept.removeIf([&item](const ClipItem &candidate) { return candidate.id == item.id; });
    setItems(std::move(kept));
    if (item.imageName)
        QFile::remove(m_imagesFolder + QLatin1Char('/') + *item.imageName);
    save();
}

// A strict order fit for sorting: with both dates absent, neither item comes before the other.
bool HistoryStore::pinnedAtAscending(const ClipItem &a, const ClipItem &b)
{
    // An absent pin date is the distant past, before every real one.
    if (!b.pinnedAt)
        return false;
    return !a.pinnedAt || *a.pinnedAt < *b.pinnedAt;
}
