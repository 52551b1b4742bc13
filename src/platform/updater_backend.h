#pragma once

#include <functional>

// The software-update framework: whether a check may start, and the user-initiated check.
class UpdaterBackend
{
public:
    virtual ~UpdaterBackend() = default;
    virtual void start() = 0;
    virtual bool canCheckForUpdates() const = 0;
    // Called with every change of canCheckForUpdates.
    virtual void observeCanCheck(std::function<void(bool)> observer) = 0;
    // Called when a scheduled check found an update it leaves to the application to show
    // (true) and when that update no longer waits (false).
    virtual void observeGentleReminder(std::function<void(bool)> observer) = 0;
    virtual void checkForUpdates() = 0;
    virtual bool automaticallyDownloadsUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool value) = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool value) = 0;
};
