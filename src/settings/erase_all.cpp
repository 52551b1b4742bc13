#include "settings/erase_all.h"

#include "platform/defaults.h"
#include "platform/document_controller.h"
#include "platform/file_utils.h"
#include "platform/login_item.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/workspace.h"

namespace {

EraseAll::Services &services()
{
    static EraseAll::Services shared;
    return shared;
}

void call(const std::function<void()> &service)
{
    if (service)
        service();
}

} // namespace

AlertRequest EraseAll::alert()
{
    AlertRequest request;
    request.messageText = QStringLiteral("Erase all Tavelko data?");
    request.informativeText
        = QStringLiteral("Your whole clipboard history, pins included, and all settings are "
                         "removed from this computer. This can't be undone. Saved canvas "
                         "files stay where they are.");
    request.buttons = {QStringLiteral("Erase"), QStringLiteral("Cancel")};
    request.firstButtonDestructive = true;
    request.style = AlertRequest::Style::Warning;
    return request;
}

void EraseAll::setServices(Services value)
{
    services() = std::move(value);
}

void EraseAll::confirm()
{
    platform().workspace->activate();
    if (platform().alerts->runModal(alert()) == 0)
        closeDocuments();
}

void EraseAll::closeDocuments()
{
    DocumentController *documents = DocumentController::shared();
    if (!documents) {
        perform();
        return;
    }
    documents->closeAllDocuments([](bool allClosed) {
        if (allClosed)
            perform();
    });
}

void EraseAll::perform()
{
    // Nothing copied from now on reaches the history that is about to go.
    call(services().stopRecording);
    Defaults &defaults = *platform().defaults;
    defaults.setBool(QStringLiteral("recordingPaused"), true);
    platform().notifications->post(Notifications::monitorSettingsChanged);
    call(services().eraseHistory);
    platform().loginItem->unregisterItem();
    // Without a runtime folder from the session ours lies among the caches; the lock and the
    // hand-off socket in it stay while this copy runs.
    FileUtils::removeEntryKeeping(Paths::caches(), Paths::runtime());
    defaults.removeDomain();

    if (platform().workspace->openNewInstance({})) {
        platform().mainQueue->async([] { platform().workspace->terminate(); });
        return;
    }
    // This copy keeps the single-copy lock and goes on as a first start.
    platform().notifications->post(Notifications::monitorSettingsChanged);
    call(services().startAfresh);
}
