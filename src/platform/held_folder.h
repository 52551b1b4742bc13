#pragma once

#include "platform/file_utils.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// One of our folders, held by a descriptor from when it was made or adopted: what is written
// or removed through it lands in that very folder, whatever is later renamed or linked at its
// path, and never follows a link inside it.
class HeldFolder
{
public:
    // Makes the folder when missing, for this user only, and holds it; a link at its name is
    // followed or replaced as `link` says.
    HeldFolder(const QString &path, FileUtils::LinkAtFolder link);
    ~HeldFolder();
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    bool isHeld() const { return m_fd >= 0; }
    // The whole file through a temporary one and a rename; a new file is this user's alone.
    bool writeAtomically(const QString &name, const QByteArray &data) const;
    // A file of a name not yet taken, this user's alone.
    bool writeNewFile(const QString &name, const QByteArray &data) const;
    bool hasFile(const QString &name) const;
    // A regular file of the folder, or below it by a relative path, read whole without following
    // a link at any step; none when it is anything else, cannot be read or holds over `limit` bytes.
    std::optional<QByteArray> read(const QString &name, qint64 limit) const;
    // The same file open for reading; null when it cannot be opened so.
    std::unique_ptr<QFile> open(const QString &name) const;
    // The regular files in the folder, links and folders left out.
    QStringList files() const;
    // Every name in the folder, whatever it is.
    QStringList entries() const;
    // A file, a link or a folder with everything in it.
    void remove(const QString &name) const;
    // Removes the temporary files that writes of the names `isOwn` accepts left when cut short.
    void removeLeftoverTemporaries(const std::function<bool(const QString &)> &isOwn) const;

private:
    int m_fd;
};
