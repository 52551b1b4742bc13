/*
 * Keeps updater state in public fields and merely counts requested checks. Observers hear the
 * can-check state once on registration and again on every setCanCheck().
 */
#pragma once

#include "platform/updater_backend.h"

#include <vector>

class FakeUpdater : public UpdaterBackend
{
public:
    bool offers = true;
    /* Not owned; null until start() is called. */
    UpdaterDelegate *delegate = nullptr;
    bool started = false;
    bool canCheck = true;
    int checks = 0;
    bool automaticChecks = false;
    bool automaticDownloads = false;

    bool offersUpdates() const override { return offers; }
    void start(UpdaterDelegate *value) override
    {
        started = true;
        delegate = value;
    }
    bool canCheckForUpdates() const override { return canCheck; }
    void observeCanCheck(std::function<void(bool)> observer) override
    {
        /* Must come before the move below, which leaves the observer unusable. */
        observer(canCheck);
        m_canCheckObservers.push_back(std::move(observer));
    }
    void checkForUpdates() override { ++checks; }
    bool automaticallyDownloadsUpdates() const override { return automaticDownloads; }
    void setAutomaticallyChecksForUpdates(bool value) override { automaticChecks = value; }
    void setAutomaticallyDownloadsUpdates(bool value) override { automaticDownloads = value; }

    /* Assigning canCheck directly would change the answer without telling observers. They are
       called even when the value stays the same. */
    void setCanCheck(bool value)
    {
        canCheck = value;
        for (const auto &observer : m_canCheckObservers)
            observer(value);
    }

private:
    std::vector<std::function<void(bool)>> m_canCheckObservers;
};
