/*
 * Reads a file's times with statx and turns the chosen one into a Timestamp.
 */
#include "platform/file_times.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
Timestamp fromStatx(const struct statx_timestamp &time)
{
    // For example, 5 s and 500000000 ns give 5.5.
    return Timestamp::fromUnixSeconds(static_cast<double>(time.tv_sec) + time.tv_nsec / 1e9);
}
} // namespace

namespace FileTimes {

std::optional<Timestamp> creationDate(const QString &path)
{
    struct statx info = {};
    const QByteArray native = QFile::encodeName(path);
    // Flags of 0 make statx follow a symbolic link to its target.
    if (statx(AT_FDCWD, native.constData(), 0, STATX_BTIME | STATX_MTIME, &info) != 0)
        return std::nullopt;
    return creationDate(info);
}

std::optional<Timestamp> creationDate(const struct statx &info)
{
    // A successful call may still leave out the birth time, so the mask decides which fields hold
    // real values.
    if (info.stx_mask & STATX_BTIME)
        return fromStatx(info.stx_btime);
    if (info.stx_mask & STATX_MTIME)
        return fromStatx(info.stx_mtime);
    return std::nullopt;
}

} // namespace FileTimes
