#pragma once

#include <QString>

#include <optional>

// Which version of a file stands at a path: a file rewritten in place changes its size or
// modification time, one put in its place has another inode.
struct FileVersion
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    bool operator==(const FileVersion &) const = default;

    // Of the file at the path, following a link; none when nothing is there.
    static std::optional<FileVersion> of(const QString &path);
};
