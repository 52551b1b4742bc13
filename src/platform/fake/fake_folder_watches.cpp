/*
 * Keeps a map from folder to its live watch, through which fire() hands events to the handler.
 * Watches enter the map when made and leave it when destroyed or when their folder is gone.
 */
#include "platform/fake/fake_folder_watches.h"

struct FakeFolderWatches::Watch : FolderWatch
{
    Watch(FakeFolderWatches &owner, QString path, Handler handler)
        : owner(owner)
        , folder(std::move(path))
        , handler(std::move(handler))
    {
        // A second watch on the same folder takes over the entry; the first then gets no events.
        owner.m_active[folder] = this;
    }
    ~Watch() override
    {
        const auto found = owner.m_active.find(folder);
        // The entry may already be gone or belong to a newer watch, which must stay.
        if (found != owner.m_active.end() && found->second == this)
            owner.m_active.erase(found);
    }
    QString path() const override { return folder; }

    FakeFolderWatches &owner;
    QString folder;
    Handler handler;
};

std::unique_ptr<FolderWatch> FakeFolderWatches::watch(const QString &folder, Handler handler)
{
    if (refused.contains(folder))
        return nullptr;
    return std::make_unique<Watch>(*this, folder, std::move(handler));
}

bool FakeFolderWatches::fire(const QString &folder, const FolderEvent &event)
{
    const auto found = m_active.find(folder);
    if (found == m_active.end())
        return false;
    Watch *watch = found->second;
    // Erased before the handler runs, so a watch the handler makes for this folder is kept.
    if (event.kind == FolderEvent::Kind::FolderGone)
        m_active.erase(found);
    // A copy, because the handler may destroy the watch that owns the original.
    const auto handler = watch->handler;
    handler(event);
    return true;
}

QStringList FakeFolderWatches::watchedFolders() const
{
    QStringList folders;
    for (const auto &[path, watch] : m_active)
        folders.append(path);
    return folders;
}
