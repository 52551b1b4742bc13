#include "platform/linux/linux_workspace.h"

#include <QApplication>
#include <QDesktopServices>
#include <QWidget>

LinuxWorkspace::LinuxWorkspace()
{
    // Taken at once, so that of two copies started together exactly one wins.
    m_lock.tryAcquire();
}

RunningApplication LinuxWorkspace::self() const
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
