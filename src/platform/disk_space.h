#pragma once

#include <QString>

// How much room the volume holding a path has left. The volume's own answer unless a test
// installed another; reached from any thread.
class DiskSpace
{
public:
    virtual ~DiskSpace() = default;
    // Bytes this user may still write on the volume of `path`; -1 when it cannot be known.
    virtual qint64 availableBytes(const QString &path) const = 0;
    // A volume that turns every write away as full; the real one says so only by failing.
    virtual bool refusesWrites() const { return false; }

    static const DiskSpace &current();
    // Installing returns the one it replaces; null goes back to the volume's own.
    static const DiskSpace *install(const DiskSpace *space);
};
