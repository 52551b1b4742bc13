/*
 * Turns the result of stat or fstat into one comparable value. Both factories share the same
 * conversion, so a version taken by path equals one taken from a descriptor when they reach the
 * same unchanged file.
 */
#include "platform/file_version.h"

#include <QFile>

#include <sys/stat.h>

namespace {

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileVersion versionOf(const struct stat &info)
{
    return FileVersion {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
        nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

} // namespace

std::optional<FileVersion> FileVersion::of(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return versionOf(info);
}

std::optional<FileVersion> FileVersion::ofOpen(int descriptor)
{
    struct stat info
    {
    };
    if (descriptor < 0 || ::fstat(descriptor, &info) != 0)
        return std::nullopt;
    return versionOf(info);
}

bool FileVersion::isRenamedFrom(const FileVersion &before) const
{
    // Only the change time is levelled in the copy, so the comparison still tests the four other
    // fields; an identical version passes too.
    FileVersion same = *this;
    same.changedNs = before.changedNs;
    return same == before;
}
