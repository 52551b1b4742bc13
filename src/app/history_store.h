#pragma once

#include "app/clip_item.h"

#include <QObject>
#include <QSet>
#include <QUuid>

class SerialQueue;

// The clipboard history, newest first, kept in "items.json" in the data folder.
class HistoryStore : public QObject
{
    Q_OBJECT
public:
    explicit HistoryStore(QObject *parent = nullptr);

    const QList<ClipItem> &items() const { return m_items; }
    qint64 revision() const { return m_revision; }
    QString folder() const { return m_folder; }
    QString imagesFolder() const { return m_imagesFolder; }
    QString itemsFile() const;

    // Writes the whole list to "items.json" on the save queue.
    void save();

    // Removes the item with its picture file, also when it is no longer listed.
    void deleteItem(const ClipItem &item);

    // The order of the pinned group: oldest pin first, no pin date counting as the distant past.
    static bool pinnedAtAscending(const ClipItem &a, const ClipItem &b);

    // Process-wide, main thread only. Items pinned during this run and not unpinned since
    // (the panel leaves them among the unpinned rows); items unpinned since the panel last
    // closed (they stay in the pinned group until it closes); whether the overnight rule
    // cleared the history while the user was away.
    inline static QSet<QUuid> justPinned;
    inline static QSet<QUuid> justUnpinned;
    inline static bool clearedWhileAway = false;

    // The data folder in use, resolved once per process.
    static QString dataFolder();
    // Forgets the resolved folder, so a test can point the standard folders elsewhere.
    static void resetDataFolderForTesting();
    static SerialQueue &saveQueue();

    // Stores the moment of sleep or quit for the overnight rule, unless one is pending.
    static void recordSleepTime();

Q_SIGNALS:
    void changed();

protected:
    void setItems(QList<ClipItem> items);

private:
    void prepareFolder();
    void load();

    QList<ClipItem> m_items;
    qint64 m_revision = 0;
    QString m_folder;
    QString m_imagesFolder;
};

namespace HistoryKeys {
inline const QString sleptAt = QStringLiteral("sleptAt");
}
