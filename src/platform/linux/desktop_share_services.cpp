/*
 * Carries out share actions through the desktop: mail goes to a detached xdg-email process, while
 * showing and opening files go out as asynchronous D-Bus calls. Each D-Bus action brings a
 * fallback that passes a URL to the opener, used when the bus is not connected or the reply is an
 * error.
 */
#include "platform/linux/desktop_share_services.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QVariantMap>
#include <fcntl.h>
#include <unistd.h>

namespace {

void runMailer(const QStringList &arguments)
{
    // An argument list, never a shell: the text and the path stay one argument each.
    QProcess::startDetached(QStringLiteral("xdg-email"), arguments);
}

} // namespace

// An empty opener is replaced here, so the other methods call m_openUrl without testing it.
DesktopShareServices::DesktopShareServices(QDBusConnection bus, OpenUrl openUrl)
    : m_bus(std::move(bus))
    , m_openUrl(openUrl ? std::move(openUrl) : [](const QUrl &url) { QDesktopServices::openUrl(url); })
{
}

void DesktopShareServices::emailFile(const QString &path)
{
    runMailer({QStringLiteral("--attach"), path});
}

void DesktopShareServices::emailText(const QString &text)
{
    runMailer({QStringLiteral("--body"), text});
}

void DesktopShareServices::showInFileManager(const QString &path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    call << QStringList {QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    // The opener is copied into the lambda instead of capturing this, because the reply may arrive
    // after this object is gone.
    callOr(call, [openUrl = m_openUrl, folder] { openUrl(folder); });
}

void DesktopShareServices::openWith(const QString &path)
{
    const QUrl file = QUrl::fromLocalFile(path);
    // The portal's OpenFile takes an open descriptor, not a path. O_CLOEXEC keeps child processes
    // from inheriting it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m_openUrl(file);
        return;
    }
    // The message keeps its own duplicate of the descriptor.
    QDBusUnixFileDescriptor descriptor(fd);
    ::close(fd);
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("org.freedesktop.portal.OpenURI"),
        QStringLiteral("OpenFile"));
    call << QString() << QVariant::fromValue(descriptor) << QVariantMap {{QStringLiteral("ask"), true}};
    callOr(call, [openUrl = m_openUrl, file] { openUrl(file); });
}

void DesktopShareServices::callOr(const QDBusMessage &call, std::function<void()> fallback)
{
    if (!m_bus.isConnected()) {
        fallback();
        return;
    }
    // The watcher has no parent and must live until the reply comes. It then frees itself with
    // deleteLater, since it is still emitting its own signal at that point.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
        [fallback = std::move(fallback)](QDBusPendingCallWatcher *finished) {
            if (finished->isError())
                fallback();
            finished->deleteLater();
        });
}
