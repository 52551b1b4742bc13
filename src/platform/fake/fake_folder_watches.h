#pragma once

#include "platform/folder_watch.h"

#include <QStringList>
#include <map>

// Folder watches whose events the test delivers. A refused folder cannot be watched.
class FakeFolderWatches : public FolderWatchFactory
{
public:
    std::unique_ptr<FolderWatch> watch(const QString &folder, Handler handler) override;

    // Delivers the event to the watch on that folder; false when none is active.
    bool fire(const QString &folder, const FolderEvent &event);
    bool isWatching(const QString &folder) const { return m_active.count(folder) > 0; }
    QStringList watchedFolders() const;

    QStringList refused;

private:
    struct Watch;
    std::map<QString, Watch *> m_active;
};
