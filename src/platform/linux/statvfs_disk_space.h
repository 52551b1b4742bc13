#pragma once

#include "platform/disk_space.h"

// The free blocks statvfs reports for unprivileged writers.
class StatvfsDiskSpace : public DiskSpace
{
public:
    qint64 availableBytes(const QString &path) const override;
};
