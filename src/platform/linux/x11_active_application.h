#pragma once

#include "platform/linux/desktop_entries.h"
#include "platform/workspace.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>

class ProcessTable;

// The frontmost application on X11: the owner of the window named by the root window's
// _NET_ACTIVE_WINDOW. While one of our own windows is active (the panel's search field, the pin
// editor), this application is the frontmost one, so a copy made there is credited to it.
class X11ActiveApplication : public QObject, public QAbstractNativeEventFilter
{
public:
    X11ActiveApplication(const ProcessTable &processes, RunningApplication self);
    ~X11ActiveApplication() override;

    std::optional<RunningApplication> frontmost();
    void observe(QObject *context, Workspace::ActivationObserver observer);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    std::optional<RunningApplication> activeWindowApplication();
    void activeWindowChanged();

    const ProcessTable &m_processes;
    const RunningApplication m_self;
    unsigned long m_root = 0;
    unsigned long m_activeWindowAtom = 0;
    bool m_listening = false;
    std::optional<RunningApplication> m_last;
    DesktopEntries m_entries;
    QList<std::pair<QPointer<QObject>, Workspace::ActivationObserver>> m_observers;
};
