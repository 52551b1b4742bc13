/*
 * Gives callers the installed DiskSpace, or a StatvfsDiskSpace built on first use when none is
 * installed.
 */
#include "platform/disk_space.h"

#include "platform/linux/statvfs_disk_space.h"

#include <atomic>

namespace {
std::atomic<const DiskSpace *> installed {nullptr};
} // namespace

const DiskSpace &DiskSpace::current()
{
    static const StatvfsDiskSpace volume;
    const DiskSpace *space = installed.load();
    return space ? *space : volume;
}

// Returns the previous pointer so it can be put back; null restores the default. Ownership is not
// taken.
const DiskSpace *DiskSpace::install(const DiskSpace *space)
{
    return installed.exchange(space);
}
