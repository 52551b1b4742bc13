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

    // Replaces the pasteboard's contents with the item; a picture whose file cannot be read
    // leaves the pasteboard empty.
    void writeToPasteboard(const ClipItem &item) const;

    // Editing.
    void togglePin(const QUuid &id);
    void deleteItem(const ClipItem &item);

    static bool pinnedAtAscending(const ClipItem &a, const ClipItem &b);

    // Row placement state of the history panel, for this run.
    const QSet<QUuid> &justPinned() const { return m_justPinned; }
    const QSet<QUuid> &justUnpinned() const { return m_justUnpinned; }
    void clearJustUnpinned() { m_justUnpinned.clear(); }
    bool clearedWhileAway() const { return m_clearedWhileAway; }
    void setClearedWhileAway(bool value) { m_clearedWhileAway = value; }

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
    QSet<QUuid> m_justPinned;
    QSet<QUuid> m_justUnpinned;
    bool m_clearedWhileAway = false;
};

namespace HistoryKeys {
inline const QString sleptAt = QStringLiteral("sleptAt");
}
