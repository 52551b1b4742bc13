#include "platform/linux/linux_workspace.h"

#include "platform/linux/url_opener.h"

#include <QApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QWidget>

LinuxWorkspace::LinuxWorkspace(const ProcessTable &processes)
    : m_active(processes, self())
{
    // Taken at once, so that of two copies started together exactly one wins.
    m_lock.tryAcquire();
}

RunningApplication LinuxWorkspace::self()
{
    RunningApplication app;
    app.processIdentifier = QCoreApplication::applicationPid();
    app.bundleIdentifier = OwnBundle::identifier;
    app.bundlePath = QCoreApplication::applicationFilePath();
    app.localizedName = QStringLiteral("Tavelko");
    return app;
}

QList<RunningApplication> LinuxWorkspace::runningApplications() const
{
    QList<RunningApplication> list;
    if (const auto holder = m_lock.otherHolder())
        list.append(*holder);
    list.append(self());
    return list;
}

std::optional<RunningApplication> LinuxWorkspace::frontmostApplication() const
{
    return m_active.frontmost();
}

void LinuxWorkspace::observeActivation(QObject *context, ActivationObserver observer)
{
    m_active.observe(context, std::move(observer));
}

void LinuxWorkspace::activate()
{
    if (QWidget *window = QApplication::activeWindow()) {
        window->raise();
        window->activateWindow();
    }
}

bool LinuxWorkspace::isActive() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool LinuxWorkspace::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

void LinuxWorkspace::openUrlReporting(const QUrl &url, std::function<void(bool)> completion)
{
    // Told at once when nothing here opens such addresses, not after the opener's long search.
    if (!UrlOpener::canOpen(url.scheme(), UrlOpener::desktopHandlerPlaces())) {
        completion(false);
        return;
    }
    UrlOpener::open(url, std::move(completion));
}

bool LinuxWorkspace::openNewInstance(const QStringList &arguments)
{
    // The new copy checks for a running copy at once: it must find the lock free, and it
    // waits for this process to end before it takes the hot keys.
    m_lock.release();
    const QStringList withWait = arguments
        + QStringList {
            InstanceLock::afterProcessArgument, QString::number(QCoreApplication::applicationPid())};
    if (QProcess::startDetached(QCoreApplication::applicationFilePath(), withWait))
        return true;
    m_lock.tryAcquire();
    return false;
}

void LinuxWorkspace::terminate()
{
    QCoreApplication::quit();
}
