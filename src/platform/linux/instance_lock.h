#pragma once

#include "platform/workspace.h"

#include <QString>
#include <optional>

// The single-copy lock: a file in the user's runtime folder, held with flock by the
// running copy and naming its process and executable path.
class InstanceLock
{
public:
    explicit InstanceLock(QString path = standardPath());
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Takes the lock when no other process holds it; true when this process holds it.
    bool tryAcquire();
    void release();
    bool isHeld() const { return m_fd >= 0; }

    // The copy holding the lock, when it is another process.
    std::optional<RunningApplication> otherHolder() const;

    static QString standardPath();

private:
    QString m_path;
    int m_fd = -1;
};
