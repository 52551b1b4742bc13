/*
 * Works out which application owns the active window and tells observers when that changes. The
 * constructor selects property changes on the root window and installs a native event filter; a
 * change of the active-window atom there makes the filter look the application up again and
 * compare it with the last result. frontmost() does the same lookup on demand and leaves that
 * stored result alone. Without an X display nothing is installed and lookups return nothing.
 */
#include "platform/linux/x11_active_application.h"

#include "platform/linux/x11_support.h"
#include "platform/process_table.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

namespace {

bool isOwnWindow(unsigned long window, unsigned long pid)
{
    if (pid == static_cast<unsigned long>(QCoreApplication::applicationPid()))
        return true;
    // Reached when the window's process id is missing or differs. handle() is tested first because
    // winId() would create a native window for a QWindow that has none yet.
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.cbegin(), windows.cend(),
        [window](const QWindow *own) { return own->handle() && own->winId() == window; });
}

} // namespace

X11ActiveApplication::X11ActiveApplication(const ProcessTable &processes, RunningApplication self)
    : m_processes(processes)
    , m_self(std::move(self))
    , m_entries(QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
{
    Display *dpy = x11Display();
    if (!dpy)
        return;
    m_root = DefaultRootWindow(dpy);
    m_activeWindowAtom = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
    // Added to what Qt already listens for on the root window.
    XWindowAttributes attributes;
    if (XGetWindowAttributes(dpy, m_root, &attributes)) {
        // XSelectInput replaces this client's whole mask for the window, so the current one has to
        // be merged in or Qt would stop getting its root events.
        XSelectInput(dpy, m_root, attributes.your_event_mask | PropertyChangeMask);
        XFlush(dpy);
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_listening = true;
    // The starting value for later comparisons; observers are not told about it.
    m_last = activeWindowApplication();
}

X11ActiveApplication::~X11ActiveApplication()
{
    if (m_listening && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

std::optional<RunningApplication> X11ActiveApplication::activeWindowApplication()
{
    Display *dpy = x11Display();
    if (!dpy)
        return std::nullopt;
    const Window window = cardinalProperty(dpy, m_root, m_activeWindowAtom, AnyPropertyType);
    if (window == 0)
        return std::nullopt;
    const unsigned long pid
        = cardinalProperty(dpy, window, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL);
    if (isOwnWindow(window, pid))
        return m_self;

    QString instance;
    QString wmClass;
    XClassHint hint {nullptr, nullptr};
    if (XGetClassHint(dpy, window, &hint)) {
        instance = QString::fromLocal8Bit(hint.res_name);
        wmClass = QString::fromLocal8Bit(hint.res_class);
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    RunningApplication app;
    app.processIdentifier = static_cast<qint64>(pid);
    // A window without _NET_WM_PID yields 0, which leaves the path empty.
    if (pid != 0)
        app.bundlePath = m_processes.executablePath(static_cast<qint32>(pid)).value_or(QString());
    const auto entry = m_entries.find(instance, wmClass);
    // Without a desktop entry, class "Foo" and instance "foo" give "Foo" as both identifier and
    // name; with an empty class the identifier stays empty and the name is "foo".
    app.bundleIdentifier = entry ? entry->id : wmClass;
    app.localizedName = entry ? entry->name : (wmClass.isEmpty() ? instance : wmClass);
    if (app.bundleIdentifier.isEmpty() && app.localizedName.isEmpty() && pid == 0)
        return std::nullopt;
    return app;
}

std::optional<RunningApplication> X11ActiveApplication::frontmost()
{
    return activeWindowApplication();
}

void X11ActiveApplication::observe(QObject *context, Workspace::ActivationObserver observer)
{
    m_observers.append({context, std::move(observer)});
}

void X11ActiveApplication::activeWindowChanged()
{
    const auto previous = m_last;
    const auto current = activeWindowApplication();
    // Stored before the observers run, so a nested change compares against the new value.
    m_last = current;
    if (current == previous)
        return;
    for (const auto &[context, observer] : std::as_const(m_observers)) {
        // The QPointer turns null once the context object is destroyed, which silences its
        // observer.
        if (context)
            observer(current);
    }
}

bool X11ActiveApplication::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit only marks events sent by another client, so it is masked off before comparing.
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *notify = static_cast<const xcb_property_notify_event_t *>(message);
    if (notify->window == m_root && notify->atom == m_activeWindowAtom)
        activeWindowChanged();
    return false;
}
