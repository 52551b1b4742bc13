#pragma once

#include <QString>

#include <optional>

// Which version of a file stands at a path: a file rewritten in place changes its size or
// modification time, one put in its place has another inode. A program can put the size and
// the modification time back; the change time it cannot, so that is compared too.
struct FileVersion
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool operator==(const FileVersion &) const = default;

    // Of the file at the path, following a link; none when nothing is there.
    static std::optional<FileVersion> of(const QString &path);
    // Of a file held open.
    static std::optional<FileVersion> ofOpen(int descriptor);
    // The same file, and only its change time moved: what a rename or a new link does to it.
    bool isRenamedFrom(const FileVersion &before) const;
};
