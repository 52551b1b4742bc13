#pragma once

#include <QString>
#include <functional>
#include <memory>

// A change in a watched folder. A file appears only once it is complete: closed after
// writing or moved in whole, so a reader never meets a half-written file.
struct FolderEvent
{
    enum class Kind {
        Appeared,
        Disappeared,
        // The folder itself was removed, renamed or moved away; no further events follow.
        FolderGone,
    };

    Kind kind = Kind::Appeared;
    // The file's name inside the folder; empty for FolderGone.
    QString name;

    bool operator==(const FolderEvent &) const = default;
};

// A watch on one folder; destroying it ends the watch. Events arrive on the main thread,
// and the handler may destroy the watch.
class FolderWatch
{
public:
    virtual ~FolderWatch() = default;
    virtual QString path() const = 0;
};

class FolderWatchFactory
{
public:
    using Handler = std::function<void(const FolderEvent &)>;

    virtual ~FolderWatchFactory() = default;
    // Null when the folder cannot be opened for watching.
    virtual std::unique_ptr<FolderWatch> watch(const QString &folder, Handler handler) = 0;
};
