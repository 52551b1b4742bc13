#pragma once

#include "platform/share_services.h"

#include <QDBusConnection>
#include <QUrl>
#include <functional>

// xdg-email for mail, the FileManager1 interface for showing a file and the desktop portal's
// OpenURI with "ask" for choosing an application; without a service, the default
// application opens the folder or the file.
class DesktopShareServices : public ShareServices
{
public:
    using OpenUrl = std::function<void(const QUrl &url)>;

    // The default opener hands the address to the desktop (xdg-open).
    explicit DesktopShareServices(QDBusConnection bus = QDBusConnection::sessionBus(), OpenUrl openUrl = {});

    void emailFile(const QString &path) override;
    void emailText(const QString &text) override;
    void showInFileManager(const QString &path) override;
    void openWith(const QString &path) override;

private:
    // Sends the call; when it fails, the fallback runs.
    void callOr(const QDBusMessage &call, std::function<void()> fallback);

    QDBusConnection m_bus;
    OpenUrl m_openUrl;
};
