#pragma once

#include "history/clip_item.h"
#include "history/hud_message.h"
#include "platform/main_queue.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <functional>
#include <memory>
#include <mutex>

class PictureSource;
class SerialQueue;

// The clipboard history, newest first, kept in "items.json" in the data folder with one PNG file
// per picture in its "images" folder. Main thread only; encoding, writing and picture
// conversion run on their own queues.
class HistoryStore : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype maxTextBytes = 1'000'000;
    static constexpr int defaultHistoryLimit = 200;
    static constexpr int maxLabelLength = 20;
    static constexpr qint64 thumbnailCostLimit = 64 * 1024 * 1024;
    static constexpr double overnightSeconds = 8 * 60 * 60;
    // How often writes the disk turned away are tried again.
    static constexpr double writeRetryInterval = 30;

    explicit HistoryStore(QObject *parent = nullptr);

    const QList<ClipItem> &items() const { return m_items; }
    qint64 revision() const { return m_revision; }
    QString folder() const { return m_folder; }
    QString imagesFolder() const { return m_imagesFolder; }
    QString itemsFile() const;
    QString backupFile() const;
    // The position of the item with that id, or -1.
    qsizetype indexOf(const QUuid &id) const;

    // Captures.
    void addText(const QString &text, const std::optional<QString> &sourceApp);
    void addFiles(const QList<QUrl> &urls, const std::optional<QString> &sourceApp);
    // Converts the picture to PNG on the convert queue, then records it with the time of this call.
    void addImage(const QByteArray &data, const std::optional<QString> &sourceApp);
    void addPNG(const QByteArray &png, const std::optional<QString> &sourceApp,
        std::optional<Timestamp> date = std::nullopt);
    void insert(ClipItem item);
    void bump(const QUuid &id);
    void enforceLimit();

    // Replaces the pasteboard's contents with the item; a picture whose file cannot be read
    // leaves the pasteboard empty.
    void writeToPasteboard(const ClipItem &item) const;
    // Adds a picture to what the pasteboard holds: its PNG form, and its TIFF form, which is
    // encoded only when a program asks for it.
    static void writePicture(const QByteArray &png);

    // Editing.
    void togglePin(const QUuid &id);
    void updatePin(
        const QUuid &id, const QString &text, const QString &label, const std::optional<QString> &color);
    void deleteItem(const ClipItem &item);
    void deleteUnpinned(const QString &fromApp);
    void clearHistory();

    // The picture of an image item reduced to fill a box of `box` points on the sharpest screen.
    // A cached one comes back at once; otherwise it is decoded on the thumbnail queue and
    // thumbnailFinished follows. Null meanwhile, and for an item without a picture.
    QImage thumbnail(const ClipItem &item, const QSize &box);
    // Decodes straight to the size that fills the box at that scale (never larger than the
    // picture); null when the file cannot be read.
    static QImage decodeThumbnail(const QString &path, const QSize &box, double scale);
    // The bytes of a listed picture whose file the disk has not taken yet.
    std::optional<QByteArray> heldPicture(const QString &imageName) const;

    // Writes the whole list to "items.json" on the save queue.
    void save();

    static bool pinnedAtAscending(const ClipItem &a, const ClipItem &b);

    // Row placement state of the history panel, for this run.
    const QSet<QUuid> &justPinned() const { return m_justPinned; }
    const QSet<QUuid> &justUnpinned() const { return m_justUnpinned; }
    void clearJustUnpinned() { m_justUnpinned.clear(); }
    bool clearedWhileAway() const { return m_clearedWhileAway; }
    void setClearedWhileAway(bool value) { m_clearedWhileAway = value; }

    // Upkeep.
    // Follows sleep and wake, and applies the overnight rule once now.
    void observeSleep();
    void applyWakeRule();
    // Empties the history and deletes its files, leaving an empty images folder.
    void eraseAll();

    // The data folder in use, resolved once per process.
    static QString dataFolder();
    // Forgets the resolved folder, so a test can point the standard folders elsewhere.
    static void resetDataFolderForTesting();
    static SerialQueue &saveQueue();
    static SerialQueue &convertQueue();
    static SerialQueue &thumbnailQueue();

    // Stores the moment of sleep or quit for the overnight rule, unless one is pending.
    static void recordSleepTime();
    static bool clearAfterSleepSetting();
    static int historyLimit();

Q_SIGNALS:
    void changed();
    // A decode asked for by thumbnail() ended; made is false when the file gave no picture.
    void thumbnailFinished(const QString &imageName, bool made);
    // A copied picture was left out: said, so that no copy disappears without a word.
    void pictureRefused(PictureRefusal why);
    // The disk turned copies away; said once until they are written, which is tried again
    // every writeRetryInterval.
    void copiesNotWritten();

protected:
    void setItems(QList<ClipItem> items);

private:
    void prepareFolder();
    void load();
    void setAsideItemsFile();
    void removeOrphanedImages();
    void removePicture(const QString &imageName);
    bool storePicture(const QString &name, const QByteArray &png) const;
    static QImage thumbnailOf(PictureSource &source, const QSize &box, double scale);
    // After each write of the list or a picture: tells once and tries again while any failed.
    void noteWrite(bool written);
    void retryWrites();
    // Moves an entry of that kind and content to the top; false when there is none.
    bool bumpDuplicate(ClipKind kind, const QString &fingerprint);
    // Publishes the list without the items drop picks, asked in list order, and deletes their
    // pictures.
    void dropItems(const std::function<bool(const ClipItem &)> &drop);
    QSet<QString> imageNames() const;
    ClipItem newItem(ClipKind kind) const;

    QList<ClipItem> m_items;
    qint64 m_revision = 0;
    QString m_folder;
    QString m_imagesFolder;
    QCache<QString, QImage> m_thumbnails;
    QSet<QString> m_thumbnailsDecoding;
    QSet<QUuid> m_justPinned;
    QSet<QUuid> m_justUnpinned;
    bool m_clearedWhileAway = false;
    // The newest list not yet taken by the save queue.
    struct PendingSave
    {
        std::mutex mutex;
        std::optional<QList<ClipItem>> items;
    };
    std::shared_ptr<PendingSave> m_pendingSave = std::make_shared<PendingSave>();
    // Pictures of listed copies that the disk turned away, by file name.
    QHash<QString, QByteArray> m_unwrittenPictures;
    bool m_writeFailing = false;
    WorkItemPtr m_writeRetry;
    // Advanced by clearing and erasing, so that captures still converting are dropped.
    quint64 m_generation = 0;
};

namespace HistoryKeys {
inline const QString sleptAt = QStringLiteral("sleptAt");
inline const QString clearAfterSleep = QStringLiteral("clearAfterSleep");
inline const QString historyLimit = QStringLiteral("historyLimit");
} // namespace HistoryKeys
