#pragma once

#include <functional>

// What the software-update framework asks of the application and tells it. The framework may
// call from any thread.
class UpdaterDelegate
{
public:
    virtual ~UpdaterDelegate() = default;
    virtual bool supportsGentleScheduledUpdateReminders() const = 0;
    // Whether the framework shows an update a scheduled check found.
    virtual bool shouldHandleShowingScheduledUpdate(bool immediateFocus) = 0;
    virtual void willHandleShowingUpdate(bool handleShowingUpdate) = 0;
    virtual void didAttendToGentleReminder() = 0;
    virtual void willFinishUpdateSession() = 0;
    // A downloaded update waits for quitting; installNow installs it at once. True when the
    // application takes the block.
    virtual bool willInstallUpdateOnQuit(std::function<void()> installNow) = 0;
};

// The software-update framework: whether a check may start, the user-initiated check and
// automatic checks and downloads.
class UpdaterBackend
{
public:
    virtual ~UpdaterBackend() = default;
    // Whether this backend can ever offer an update; without that no update control is shown.
    virtual bool offersUpdates() const = 0;
    virtual void start(UpdaterDelegate *delegate) = 0;
    virtual bool canCheckForUpdates() const = 0;
    // Called with every change of canCheckForUpdates.
    virtual void observeCanCheck(std::function<void(bool)> observer) = 0;
    virtual void checkForUpdates() = 0;
    virtual bool automaticallyDownloadsUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool value) = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool value) = 0;
};
