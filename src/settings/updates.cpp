#include "settings/updates.h"

#include "platform/main_queue.h"
#include "platform/platform.h"
#include "platform/updater_backend.h"
#include "platform/workspace.h"

#include <QPointer>
#include <memory>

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
    updater.start();
    QPointer<Updates> self(this);
    updater.observeCanCheck([self](bool value) {
        if (self)
            self->setCanCheck(value);
    });
    updater.observeGentleReminder([self](bool waiting) {
        platform().mainQueue->async([self, waiting] {
            if (self)
                self->setAvailable(waiting);
        });
    });
}

void Updates::checkForUpdates()
{
    platform().workspace->activate();
    platform().updater->checkForUpdates();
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

bool Updates::automaticallyDownloads() const
{
    return platform().updater->automaticallyDownloadsUpdates();
}

void Updates::setAutomaticInstalls(bool on)
{
    platform().updater->setAutomaticallyChecksForUpdates(true);
    platform().updater->setAutomaticallyDownloadsUpdates(on);
}
