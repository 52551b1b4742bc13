/*
 * Carries the updater's callbacks over to the main queue, where they change the flags and emit
 * changed only when a value differs. An install function handed over for quitting is kept in
 * m_installNow, tried at once and then by a repeating timer, until installWhenIdle finds the user
 * away and nothing open. Queued work holds a QPointer, so it does nothing after the shared
 * instance has been dropped.
 */
#include "settings/updates.h"

#include "platform/document_controller.h"
#include "platform/idle_time.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "platform/workspace.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace {
std::unique_ptr<Updates> &instance()
{
    static std::unique_ptr<Updates> shared;
    return shared;
}
} // namespace

Updates &Updates::shared()
{
    auto &shared = instance();
    if (!shared)
        shared.reset(new Updates());
    return *shared;
}

void Updates::resetShared()
{
    instance().reset();
}

Updates::Updates()
{
    UpdaterBackend &updater = *platform().updater;
    updater.start(this);
    QPointer<Updates> self(this);
    // The reported value is ignored and the backend is asked again on the main queue, so a notice
    // that waited there cannot store an outdated answer.
    updater.observeCanCheck([self](bool) {
        platform().mainQueue->async([self] {
            if (self)
                self->setCanCheck(platform().updater->canCheckForUpdates());
        });
    });
}

Updates::~Updates() = default;

bool Updates::offersUpdates() const
{
    return platform().updater->offersUpdates();
}

void Updates::onMain(std::function<void(Updates &)> change)
{
    QPointer<Updates> self(this);
    platform().mainQueue->async([self, change = std::move(change)] {
        if (self)
            change(*self);
    });
}

void Updates::willHandleShowingUpdate(bool handleShowingUpdate)
{
    // An update the framework shows itself is not flagged. Otherwise available() stays true until
    // the reminder is attended to or the session finishes.
    if (!handleShowingUpdate)
        onMain([](Updates &updates) { updates.setAvailable(true); });
}

void Updates::didAttendToGentleReminder()
{
    onMain([](Updates &updates) { updates.setAvailable(false); });
}

void Updates::willFinishUpdateSession()
{
    onMain([](Updates &updates) { updates.setAvailable(false); });
}

bool Updates::willInstallUpdateOnQuit(std::function<void()> installNow)
{
    onMain([installNow = std::move(installNow)](
               Updates &updates) { updates.scheduleIdleInstallCheck(installNow); });
    return true;
}

void Updates::checkForUpdates()
{
    platform().workspace->activate();
    platform().updater->checkForUpdates();
}

bool Updates::automaticallyDownloads() const
{
    return platform().updater->automaticallyDownloadsUpdates();
}

void Updates::setAutomaticInstalls(bool on)
{
    platform().updater->setAutomaticallyChecksForUpdates(true);
    platform().updater->setAutomaticallyDownloadsUpdates(on);
}

void Updates::scheduleIdleInstallCheck(std::function<void()> installNow)
{
    m_installNow = std::move(installNow);
    installWhenIdle();
    // The first try may already have installed and cleared the function, and a timer would then
    // have nothing to do.
    if (!m_installNow)
        return;
    QPointer<Updates> self(this);
    m_idleTimer = platform().mainQueue->scheduleRepeating(idleCheckInterval, idleCheckTolerance, [self] {
        if (self)
            self->installWhenIdle();
    });
}

bool Updates::blocksIdleInstall(const QWidget *window)
{
    // The tray's menus are the application's own status windows.
    return window->isVisible() && !window->testAttribute(Qt::WA_TransparentForMouseEvents)
        && window->width() > 100 && !qobject_cast<const QMenu *>(window);
}

// Each condition that fails just returns and leaves the function and timer in place, so the next
// tick tries again. An idle time of exactly 120 s is still too short.
void Updates::installWhenIdle()
{
    // Unknown idle time counts as someone at the computer.
    const std::optional<double> idle
        = platform().idleTime ? platform().idleTime->secondsSinceLastInput() : std::nullopt;
    if (!m_installNow || platform().workspace->isActive() || !idle || *idle <= idleSeconds)
        return;
    // Any open document holds the install back, whether or not it has changes.
    if (const DocumentController *documents = DocumentController::shared();
        documents && !documents->documents().isEmpty())
        return;
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (blocksIdleInstall(window))
            return;
    }
    // The function moves to a local and both members are cleared before the call, so
    // waitsToInstall() is already false while it runs and a nested call to this method returns
    // early.
    const std::function<void()> install = std::move(m_installNow);
    m_installNow = nullptr;
    m_idleTimer.reset();
    install();
}

void Updates::setAvailable(bool value)
{
    if (m_available == value)
        return;
    m_available = value;
    Q_EMIT changed();
}

void Updates::setCanCheck(bool value)
{
    if (m_canCheck == value)
        return;
    m_canCheck = value;
    Q_EMIT changed();
}
