/*
 * Holds the clipboard history as a list on the main thread and keeps it in step with a JSON file
 * and a folder of pictures. Captures of text, files and images end in insert, which places the
 * item, applies the limit and saves. Edits build a changed list, publish it through setItems and
 * then save. Conversion, thumbnails and writes of the list run on background queues and report
 * back to the main thread through a guarded pointer. The generation counter lets a clear or erase
 * discard conversions already under way.
 */
#include "history/history_store.h"

#include "history/clipboard_monitor.h"
#include "history/picture_source.h"
#include "history/png_normalizer.h"
#include "history/screen_scale.h"
#include "platform/clock.h"
#include "platform/defaults.h"
#include "platform/file_utils.h"
#include "platform/main_queue.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/power_events.h"
#include "platform/serial_queue.h"
#include "platform/text_utils.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace {

const QString itemsFileName = QStringLiteral("items.json");
const QString backupFileName = QStringLiteral("items.json.bak");

std::optional<QString> &resolvedDataFolder()
{
    static std::optional<QString> folder;
    return folder;
}

// exists() follows links and says no for a dangling one, so the link itself is tested too. load
// then treats it as a file it cannot read, not as an absent history.
bool entryExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

Timestamp now()
{
    return platform().clock->now();
}

} // namespace

HistoryStore::HistoryStore(QObject *parent)
    : QObject(parent)
    , m_thumbnails(thumbnailCostLimit)
{
    m_folder = dataFolder();
    m_imagesFolder = m_folder + QStringLiteral("/images");
    prepareFolder();
}

QString HistoryStore::itemsFile() const
{
    return m_folder + QLatin1Char('/') + itemsFileName;
}

QString HistoryStore::backupFile() const
{
    return m_folder + QLatin1Char('/') + backupFileName;
}

qsizetype HistoryStore::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).id == id)
            return i;
    }
    return -1;
}

void HistoryStore::setItems(QList<ClipItem> items)
{
    m_items = std::move(items);
    ++m_revision;
    Q_EMIT changed();
}

ClipItem HistoryStore::newItem(ClipKind kind) const
{
    ClipItem item;
    item.id = QUuid::createUuid();
    item.kind = kind;
    item.date = now();
    return item;
}

// MARK: captures

void HistoryStore::addText(const QString &text, const std::optional<QString> &sourceApp)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() > maxTextBytes)
        return;
    ClipItem item = newItem(ClipKind::Text);
    item.text = text;
    item.fingerprint = FileUtils::sha256Hex(utf8);
    item.sourceApp = sourceApp;
    insert(std::move(item));
}

void HistoryStore::addFiles(const QList<QUrl> &urls, const std::optional<QString> &sourceApp)
{
    QStringList paths;
    for (const QUrl &url : urls)
        paths.append(url.path());
    ClipItem item = newItem(ClipKind::File);
    item.text = paths.join(QLatin1Char('\n'));
    item.fingerprint = FileUtils::sha256Hex(item.text->toUtf8());
    item.sourceApp = sourceApp;
    insert(std::move(item));
}

void HistoryStore::addImage(const QByteArray &data, const std::optional<QString> &sourceApp)
{
    // Taken now, because the conversion may end after later copies were recorded; insert uses this
    // date to put the picture behind them.
    const Timestamp captured = now();
    const quint64 generation = m_generation;
    QPointer<HistoryStore> self(this);
    MainQueue *mainQueue = platform().mainQueue;
    convertQueue().async([data, sourceApp, captured, generation, self, mainQueue] {
        const QByteArray png = normalizedPNGData(data);
        const PictureRefusal why = png.isEmpty() ? pictureRefusal(data) : PictureRefusal::Unreadable;
        mainQueue->async([png, why, sourceApp, captured, generation, self] {
            // A pause, clear or erase since the copy means the user no longer wants it.
            if (!self || self->m_generation != generation || ClipboardMonitor::isPaused())
                return;
            if (png.isEmpty())
                Q_EMIT self->pictureRefused(why);
            else
                self->addPNG(png, sourceApp, captured);
        });
    });
}

void HistoryStore::addPNG(
    const QByteArray &png, const std::optional<QString> &sourceApp, std::optional<Timestamp> date)
{
    const QString fingerprint = FileUtils::sha256Hex(png);
    // Checked before writing, so a copy already recorded leaves no file behind.
    if (bumpDuplicate(ClipKind::Image, fingerprint))
        return;
    // The upper-case UUID with ".png" fits isValidImageName; an item whose name that check refuses
    // would be lost on the next load.
    const QString name
        = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
    // Held until the disk takes it: the copy is listed now and its file written at a later try.
    if (!storePicture(name, png)) {
        m_unwrittenPictures.insert(name, png);
        noteWrite(false);
    }

    ClipItem item = newItem(ClipKind::Image);
    item.imageName = name;
    item.fingerprint = fingerprint;
    item.sourceApp = sourceApp;
    if (date)
        item.date = *date;
    insert(std::move(item));
}

void HistoryStore::insert(ClipItem item)
{
    if (bumpDuplicate(item.kind, item.fingerprint))
        return;
    // Skips the strictly newer items: with dates 30, 20, 10, a new item of 20 lands at index 1,
    // ahead of its equal, and a late picture dated 15 at index 2.
    qsizetype position = 0;
    while (position < m_items.size() && m_items.at(position).date > item.date)
        ++position;
    // Published once, by the limit, together with what it drops.
    m_items.insert(position, std::move(item));
    // Needed even when nothing goes over the limit: the list was changed directly, and the
    // setItems inside dropItems is what announces it.
    enforceLimit();
    save();
}

bool HistoryStore::bumpDuplicate(ClipKind kind, const QString &fingerprint)
{
    // The same content of another kind is another entry: picking it must paste that kind.
    for (const ClipItem &existing : std::as_const(m_items)) {
        if (existing.kind == kind && existing.fingerprint == fingerprint) {
            // Returns right after, since bump replaces the list this loop walks, and the existing
            // item's reference goes with it.
            bump(existing.id);
            return true;
        }
    }
    return false;
}

void HistoryStore::bump(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    // Until setItems below, m_items is empty, so no path may return in between. The index is
    // looked up before, while the list is still in place.
    QList<ClipItem> items = std::move(m_items);
    if (items.at(index).pinned) {
        items[index].date = now();
    } else {
        ClipItem item = items.takeAt(index);
        item.date = now();
        items.prepend(std::move(item));
    }
    setItems(std::move(items));
    save();
}

int HistoryStore::historyLimit()
{
    // Unset and anything below 1 both mean the default. The cap comes before the cast, so a stored
    // 3000000000 becomes INT_MAX and does not wrap.
    const qint64 limit = platform().defaults->intValue(HistoryKeys::historyLimit).value_or(0);
    return limit < 1 ? defaultHistoryLimit : static_cast<int>(std::min<qint64>(limit, INT_MAX));
}

void HistoryStore::enforceLimit()
{
    const int limit = historyLimit();
    int unpinned = 0;
    // The counter moves only for unpinned items: with a limit of 2 and the list A, pinned P, B, C,
    // it reaches 1 at A, 2 at B and 3 at C, so only C is dropped. It relies on dropItems asking
    // once per item, in order.
    dropItems([limit, &unpinned](const ClipItem &item) { return !item.pinned && ++unpinned > limit; });
}

void HistoryStore::dropItems(const std::function<bool(const ClipItem &)> &drop)
{
    QList<ClipItem> kept;
    kept.reserve(m_items.size());
    // In list order, so that a counting rule sees the newest first.
    for (const ClipItem &item : std::as_const(m_items)) {
        if (!drop(item))
            kept.append(item);
        else if (item.imageName)
            removePicture(*item.imageName);
    }
    setItems(std::move(kept));
}

// MARK: editing

void HistoryStore::togglePin(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    QList<ClipItem> items = std::move(m_items);
    ClipItem &item = items[index];
    item.pinned = !item.pinned;
    if (item.pinned) {
        // The two sets hold what changed against the item's earlier pin state, so opposite toggles
        // cancel out. Unpinned and pinned again, an item leaves m_justUnpinned and keeps its old
        // pinnedAt, hence its rank among the pins; a fresh pin enters m_justPinned and gets the
        // present time.
        if (!m_justUnpinned.remove(id)) {
            m_justPinned.insert(id);
            item.pinnedAt = now();
        }
    } else if (!m_justPinned.remove(id)) {
        m_justUnpinned.insert(id);
    }
    setItems(std::move(items));
    save();
}

void HistoryStore::updatePin(
    const QUuid &id, const QString &text, const QString &label, const std::optional<QString> &color)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || text.isEmpty())
        return;
    const QString trimmed = TextUtils::trimmedWhitespaceAndNewlines(label);
    QList<ClipItem> items = std::move(m_items);
    ClipItem &item = items[index];
    item.text = text;
    // Recomputed with the text, so that bumpDuplicate finds this item when the new text is copied
    // and no longer when the old one is.
    item.fingerprint = FileUtils::sha256Hex(text.toUtf8());
    // A blank label is stored as absent. Trimming comes before the cut, so leading blanks do not
    // use up the allowed length.
    item.label = trimmed.isEmpty() ? std::nullopt
                                   : std::optional(TextUtils::characterPrefix(trimmed, maxLabelLength));
    item.labelColor = color;
    setItems(std::move(items));
    save();
}

void HistoryStore::deleteItem(const ClipItem &item)
{
    QList<ClipItem> items = std::move(m_items);
    items.removeIf([&item](const ClipItem &existing) { return existing.id == item.id; });
    setItems(std::move(items));
    if (item.imageName)
        removePicture(*item.imageName);
    save();
}

void HistoryStore::deleteUnpinned(const QString &fromApp)
{
    dropItems([&fromApp](const ClipItem &item) { return !item.pinned && item.sourceApp == fromApp; });
    save();
}

void HistoryStore::clearHistory()
{
    ++m_generation;
    dropItems([](const ClipItem &item) { return !item.pinned; });
    // The set-aside history can hold the very items being cleared, so it goes too.
    FileUtils::removeEntry(backupFile());
    save();
}

void HistoryStore::removePicture(const QString &imageName)
{
    // With the "@", the prefix matches each cached box size of this picture and nothing of a name
    // that merely starts alike. keys() returns a separate list, so entries can be removed inside
    // the loop.
    const QString prefix = imageName + QLatin1Char('@');
    for (const QString &key : m_thumbnails.keys()) {
        if (key.startsWith(prefix))
            m_thumbnails.remove(key);
    }
    // Otherwise retryWrites would write the deleted picture after all.
    m_unwrittenPictures.remove(imageName);
    FileUtils::removeRegularFiles(m_imagesFolder, {imageName});
}

bool HistoryStore::storePicture(const QString &name, const QByteArray &png) const
{
    // Made again when a link took the folder's place meanwhile: a picture never lands elsewhere.
    return FileUtils::makePrivateFolder(m_imagesFolder, FileUtils::LinkAtFolder::Replace)
        && FileUtils::writeNewFile(m_imagesFolder, name, png);
}

void HistoryStore::noteWrite(bool written)
{
    // A written list alone is not enough: while a picture is held, the state stays failing and
    // another try is planned.
    if (written && m_unwrittenPictures.isEmpty()) {
        m_writeFailing = false;
        if (m_writeRetry)
            m_writeRetry->cancel();
        return;
    }
    // copiesNotWritten goes out once per spell of failures; the flag falls back only when the list
    // is written and no picture is held.
    if (!written && !m_writeFailing) {
        m_writeFailing = true;
        Q_EMIT copiesNotWritten();
    }
    // One retry at a time. A cancelled one does not count, so a failure after a recovery can plan
    // the next.
    if (m_writeRetry && !m_writeRetry->isCancelled())
        return;
    const QPointer<HistoryStore> self(this);
    m_writeRetry = platform().mainQueue->asyncAfter(writeRetryInterval, [self] {
        if (self)
            self->retryWrites();
    });
}

void HistoryStore::retryWrites()
{
    // Cleared first, or noteWrite would take this finished timer for a pending one and plan no
    // further try.
    m_writeRetry.reset();
    for (auto it = m_unwrittenPictures.begin(); it != m_unwrittenPictures.end();) {
        if (storePicture(it.key(), it.value()))
            it = m_unwrittenPictures.erase(it);
        else
            ++it;
    }
    save();
}

QSet<QString> HistoryStore::imageNames() const
{
    QSet<QString> names;
    for (const ClipItem &item : m_items) {
        if (item.imageName)
            names.insert(*item.imageName);
    }
    return names;
}

namespace {
QString thumbnailKey(const QString &imageName, const QSize &box)
{
    return imageName + QStringLiteral("@%1x%2").arg(box.width()).arg(box.height());
}
} // namespace

// Never waits for a decode: a miss returns an empty image and starts one, and thumbnailFinished
// announces the result, after which a new call finds the cached image. Main thread only, as the
// cache and the set of running decodes have no lock.
QImage HistoryStore::thumbnail(const ClipItem &item, const QSize &box)
{
    if (!item.imageName || box.isEmpty())
        return {};
    const QString key = thumbnailKey(*item.imageName, box);
    if (const QImage *cached = m_thumbnails.object(key))
        return *cached;
    if (m_thumbnailsDecoding.contains(key))
        return {};
    m_thumbnailsDecoding.insert(key);

    QPointer<HistoryStore> self(this);
    MainQueue *mainQueue = platform().mainQueue;
    const QString path = m_imagesFolder + QLatin1Char('/') + *item.imageName;
    const QString imageName = *item.imageName;
    // A copy the disk has not taken yet is shown from the bytes held for it.
    const std::optional<QByteArray> held = heldPicture(imageName);
    thumbnailQueue().async([self, mainQueue, path, held, imageName, key, box, scale = screensBackingScale()] {
        const QImage image = held ? thumbnailOf(*PictureSource::fromData(*held), box, scale)
                                  : decodeThumbnail(path, box, scale);
        mainQueue->async([self, imageName, key, image] {
            if (!self)
                return;
            self->m_thumbnailsDecoding.remove(key);
            // A picture deleted meanwhile is not cached again.
            const bool stillShown = self->heldPicture(imageName)
                || QFile::exists(self->m_imagesFolder + QLatin1Char('/') + imageName);
            if (!image.isNull() && stillShown)
                self->m_thumbnails.insert(key, new QImage(image), image.sizeInBytes());
            Q_EMIT self->thumbnailFinished(imageName, !image.isNull() && stillShown);
        });
    });
    return {};
}

QImage HistoryStore::decodeThumbnail(const QString &path, const QSize &box, double scale)
{
    return thumbnailOf(*PictureSource::fromFile(path), box, scale);
}

std::optional<QByteArray> HistoryStore::heldPicture(const QString &imageName) const
{
    const auto held = m_unwrittenPictures.constFind(imageName);
    if (held == m_unwrittenPictures.cend())
        return std::nullopt;
    return *held;
}

QImage HistoryStore::thumbnailOf(PictureSource &source, const QSize &box, double scale)
{
    std::optional<QSize> size = source.pixelSize();
    if (!size || size->isEmpty())
        return {};
    // Works on the size as shown, not as stored. The quarter turns to either side share this bit,
    // so a 4000x3000 picture turned by 270 degrees is measured as 3000x4000.
    if (source.reader().transformation() & QImageIOHandler::TransformationRotate90)
        size->transpose();
    // Straight to the size that fills the box: the longer side of that, never enlarged.
    const QSize filled = size->scaled((QSizeF(box) * scale).toSize(), Qt::KeepAspectRatioByExpanding);
    // A 4000x2000 picture for a 100x100 box at scale 2 has to fill 200x200, which gives 400x200,
    // so it is decoded at most 400 long.
    QImage image = source.decodeAtMost(std::max(filled.width(), filled.height()));
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(scale);
    return image;
}

void HistoryStore::save()
{
    // Saves that come faster than the disk takes them share one write of the latest list.
    bool scheduled = false;
    {
        const std::lock_guard lock(m_pendingSave->mutex);
        // A filled slot means that a queued job has not picked it up yet. Save A, then B before
        // the job runs: B replaces A and one write stores B. Had the job already emptied the slot,
        // B would queue a job of its own.
        scheduled = m_pendingSave->items.has_value();
        m_pendingSave->items = m_items;
    }
    if (scheduled)
        return;
    const QPointer<HistoryStore> self(this);
    MainQueue *mainQueue = platform().mainQueue;
    saveQueue().async([pending = m_pendingSave, path = itemsFile(), self, mainQueue] {
        std::optional<QList<ClipItem>> items;
        {
            const std::lock_guard lock(pending->mutex);
            // Emptied under the lock, with the encoding and the disk kept outside it, so save does
            // not make the main thread wait for a write.
            items.swap(pending->items);
        }
        if (!items)
            return;
        const bool written = FileUtils::writeAtomically(path, encodeHistory(*items));
        mainQueue->async([self, written] {
            if (self)
                self->noteWrite(written);
        });
    });
}

// A strict order fit for sorting: absent comes before 5 and 5 before 9, while two absent times
// compare false both ways and so count as equal.
bool HistoryStore::pinnedAtAscending(const ClipItem &a, const ClipItem &b)
{
    // An absent pin time counts as the distant past.
    if (!b.pinnedAt)
        return false;
    return !a.pinnedAt || *a.pinnedAt < *b.pinnedAt;
}

// Writes of the items file belong on this queue alone, since eraseAll drains it before it deletes
// the file.
SerialQueue &HistoryStore::saveQueue()
{
    return platform().dispatcher->serialQueue(QStringLiteral("tavelko.history.save"));
}

SerialQueue &HistoryStore::convertQueue()
{
    return platform().dispatcher->serialQueue(QStringLiteral("com.quorint.tavelko.convert"));
}

SerialQueue &HistoryStore::thumbnailQueue()
{
    return platform().dispatcher->serialQueue(QStringLiteral("com.quorint.tavelko.thumbnails"));
}

// MARK: upkeep

QString HistoryStore::dataFolder()
{
    auto &folder = resolvedDataFolder();
    if (folder)
        return *folder;
    // No Linux version kept its history elsewhere, so a folder of another name is never ours.
    folder = Paths::applicationSupport() + QStringLiteral("/Tavelko");
    return *folder;
}

void HistoryStore::resetDataFolderForTesting()
{
    resolvedDataFolder().reset();
}

void HistoryStore::prepareFolder()
{
    // Linux has no flag that keeps a folder out of backups. The history is for this user's
    // eyes only, on installs that made the folders open to others too. A link the user put at
    // the data folder is followed; one where the images folder belongs is replaced, so the
    // sweep and the erase never reach through it.
    FileUtils::makePrivateFolder(m_folder, FileUtils::LinkAtFolder::FollowOwn);
    FileUtils::makePrivateFolder(m_imagesFolder, FileUtils::LinkAtFolder::Replace);
    FileUtils::restrictToOwner(itemsFile());
    // Copies of the history that a write cut short left behind.
    FileUtils::removeLeftoverTemporaries(m_folder, itemsFileName, {backupFileName});
    load();
}

// Three outcomes. No file: an empty history, so pictures without an item are swept. Decoded, even
// as an empty list: the items are published first, then the sweep compares with them. Unreadable
// or undecodable: the file is set aside and no sweep runs.
void HistoryStore::load()
{
    QFile file(itemsFile());
    if (!entryExists(file.fileName())) {
        removeOrphanedImages();
        return;
    }
    // A file that is there but cannot be read may still hold the history: it is kept aside
    // like an undecodable one, and its pictures are left alone.
    std::optional<QList<ClipItem>> decoded;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            decoded = decodeHistory(bytes);
        file.close();
    }
    if (!decoded) {
        setAsideItemsFile();
        return;
    }
    setItems(std::move(*decoded));
    removeOrphanedImages();
}

void HistoryStore::setAsideItemsFile()
{
    // QFile::rename does not replace an existing file, so the old backup has to go first.
    FileUtils::removeEntry(backupFile());
    QFile::rename(itemsFile(), backupFile());
}

// Lists in the background, decides on the main thread, deletes in the background. A picture stored
// after the decision is out of reach: its name is a fresh UUID and not among those listed.
void HistoryStore::removeOrphanedImages()
{
    const QString images = m_imagesFolder;
    const QString backup = backupFile();
    QPointer<HistoryStore> self(this);
    MainQueue *mainQueue = platform().mainQueue;
    Dispatcher *dispatcher = platform().dispatcher;
    dispatcher->globalAsync([images, backup, self, mainQueue, dispatcher] {
        // The set-aside history may still refer to pictures.
        if (entryExists(backup))
            return;
        // Only files the store could have written; nothing is listed or removed through a link.
        const QStringList listed = FileUtils::regularFilesIn(images);
        if (listed.isEmpty())
            return;
        // Compared on the main thread with the items of that moment, so pictures recorded
        // after the store loaded are kept.
        mainQueue->async([images, listed, self, dispatcher] {
            if (!self)
                return;
            const QSet<QString> inUse = self->imageNames();
            QStringList orphans;
            for (const QString &name : listed) {
                if (!inUse.contains(name))
                    orphans.append(name);
            }
            if (orphans.isEmpty())
                return;
            dispatcher->globalAsync([images, orphans] { FileUtils::removeRegularFiles(images, orphans); });
        });
    });
}

void HistoryStore::observeSleep()
{
    if (PowerEvents *power = platform().power) {
        connect(power, &PowerEvents::willSleep, this, [] { recordSleepTime(); });
        connect(power, &PowerEvents::didWake, this, &HistoryStore::applyWakeRule);
    }
    // Run once at the start as well: a sleep recorded before the application quit has not been
    // judged yet.
    applyWakeRule();
}

void HistoryStore::recordSleepTime()
{
    Defaults &defaults = *platform().defaults;
    // The first record stands until applyWakeRule takes it, so several sleep notices in a row
    // count from the earliest.
    if (defaults.contains(HistoryKeys::sleptAt))
        return;
    defaults.setDate(HistoryKeys::sleptAt, now());
}

bool HistoryStore::clearAfterSleepSetting()
{
    return platform().defaults->boolValue(HistoryKeys::clearAfterSleep).value_or(true);
}

void HistoryStore::applyWakeRule()
{
    Defaults &defaults = *platform().defaults;
    const auto sleptAt = defaults.dateValue(HistoryKeys::sleptAt);
    if (!sleptAt)
        return;
    // Removed before the rule is checked, so each recorded sleep is judged once. With the setting
    // off it is used up too, and cannot clear anything later.
    defaults.remove(HistoryKeys::sleptAt);
    if (!clearAfterSleepSetting())
        return;
    if (now().since(*sleptAt) < overnightSeconds)
        return;
    // Asked before clearing, while unpinned items can still be found; with pins alone nothing is
    // lost and the flag stays as it was.
    if (std::any_of(m_items.cbegin(), m_items.cend(), [](const ClipItem &item) { return !item.pinned; }))
        m_clearedWhileAway = true;
    clearHistory();
}

// Memory goes first, the disk second. The new generation stops pictures still being converted, and
// dropping the held bytes leaves retryWrites none to restore.
void HistoryStore::eraseAll()
{
    ++m_generation;
    setItems({});
    m_thumbnails.clear();
    m_unwrittenPictures.clear();
    // No write queued before this may recreate the file afterwards.
    saveQueue().drain();
    FileUtils::removeEntry(itemsFile());
    FileUtils::removeEntry(backupFile());
    FileUtils::removeLeftoverTemporaries(m_folder, itemsFileName);
    FileUtils::removeEntry(m_imagesFolder);
    FileUtils::makePrivateFolder(m_imagesFolder, FileUtils::LinkAtFolder::Replace);
}
