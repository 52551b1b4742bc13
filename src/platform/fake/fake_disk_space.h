#pragma once

#include "platform/disk_space.h"

#include <atomic>

// A volume of as much room as the test says, whatever the path; plenty unless told. Installed
// for as long as it lives.
class FakeDiskSpace : public DiskSpace
{
public:
    static constexpr qint64 plenty = 1LL << 40;
    std::atomic<qint64> available {plenty};
    // Every write of the file layer fails as on a full volume (ENOSPC).
    std::atomic<bool> full {false};

    FakeDiskSpace()
        : m_previous(DiskSpace::install(this))
    {
    }
    ~FakeDiskSpace() override { DiskSpace::install(m_previous); }
    FakeDiskSpace(const FakeDiskSpace &) = delete;
    FakeDiskSpace &operator=(const FakeDiskSpace &) = delete;

    qint64 availableBytes(const QString &) const override { return available; }
    bool refusesWrites() const override { return full; }

private:
    const DiskSpace *m_previous;
};
