#pragma once

#include "platform/updater_backend.h"

#include <QObject>
#include <functional>
#include <memory>

class RepeatingTimer;
class QWidget;

// The one software-update wrapper, created on first use: it answers the framework, tells the
// views whether a check can start and whether an update waits, and installs a downloaded
// update while the user is away.
class Updates : public QObject, public UpdaterDelegate
{
    Q_OBJECT
public:
    static constexpr double idleCheckInterval = 900;
    static constexpr double idleCheckTolerance = 60;
    // Strictly more than this many seconds without input counts as away.
    static constexpr double idleSeconds = 120;

    static Updates &shared();
    // Drops the shared instance, for tests that install another platform.
    static void resetShared();
    ~Updates() override;

    // False for a backend that never offers an update: no update control is shown then.
    bool offersUpdates() const;
    bool available() const { return m_available; }
    bool canCheck() const { return m_canCheck; }
    bool waitsToInstall() const { return static_cast<bool>(m_installNow); }
    void checkForUpdates();
    bool automaticallyDownloads() const;
    // Checks stay on; only downloading follows the choice.
    void setAutomaticInstalls(bool on);

    // Keeps the framework's install block and tries it now and every 900 s.
    void scheduleIdleInstallCheck(std::function<void()> installNow);
    void installWhenIdle();
    // A window that keeps an update from installing: shown, taking input, wider than 100.
    static bool blocksIdleInstall(const QWidget *window);

    // UpdaterDelegate, from any thread.
    bool supportsGentleScheduledUpdateReminders() const override { return true; }
    bool shouldHandleShowingScheduledUpdate(bool immediateFocus) override { return immediateFocus; }
    void willHandleShowingUpdate(bool handleShowingUpdate) override;
    void didAttendToGentleReminder() override;
    void willFinishUpdateSession() override;
    bool willInstallUpdateOnQuit(std::function<void()> installNow) override;

Q_SIGNALS:
    void changed();

private:
    Updates();
    void onMain(std::function<void(Updates &)> change);
    void setAvailable(bool value);
    void setCanCheck(bool value);

    bool m_available = false;
    bool m_canCheck = false;
    std::function<void()> m_installNow;
    std::unique_ptr<RepeatingTimer> m_idleTimer;
};
