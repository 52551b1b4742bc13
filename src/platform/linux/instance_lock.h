#pragma once

#include "platform/workspace.h"

#include <QString>
#include <QStringList>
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

    // A copy started by a running one gets this argument and that copy's process id: it
    // waits, at most timeoutMs, for that process to end before it looks for a running copy.
    static inline const QString afterProcessArgument = QStringLiteral("-afterProcess");
    static void waitForPreviousCopy(const QStringList &arguments, int timeoutMs);

private:
    QString m_path;
    int m_fd = -1;
};
