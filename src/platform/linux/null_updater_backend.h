#pragma once

#include "platform/updater_backend.h"

// Linux packages are updated by the system's package manager: no update is ever offered here.
class NullUpdaterBackend : public UpdaterBackend
{
public:
    bool offersUpdates() const override { return false; }
    void start(UpdaterDelegate *) override { }
    bool canCheckForUpdates() const override { return false; }
    void observeCanCheck(std::function<void(bool)> observer) override { observer(false); }
    void checkForUpdates() override { }
    bool automaticallyDownloadsUpdates() const override { return false; }
    void setAutomaticallyChecksForUpdates(bool) override { }
    void setAutomaticallyDownloadsUpdates(bool) override { }
};
