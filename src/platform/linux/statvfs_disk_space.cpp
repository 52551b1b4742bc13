/*
 * Reports the bytes free on the file system that holds a path, or -1 when statvfs fails.
 */
#include "platform/linux/statvfs_disk_space.h"

#include <QFile>
#include <limits>
#include <sys/statvfs.h>

qint64 StatvfsDiskSpace::availableBytes(const QString &path) const
{
    struct statvfs info
    {
    };
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    const unsigned long long bytes = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
    constexpr auto largest = static_cast<unsigned long long>(std::numeric_limits<qint64>::max());
    // A product beyond the signed range is capped; converted as it is, it could turn negative.
    return bytes > largest ? std::numeric_limits<qint64>::max() : qint64(bytes);
}
