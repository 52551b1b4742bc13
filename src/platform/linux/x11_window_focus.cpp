#include "platform/linux/x11_window_focus.h"

#include "platform/linux/x11_support.h"

#include <QGuiApplication>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

X11WindowFocus::X11WindowFocus()
    : m_display(x11Display())
{
    if (!m_display)
        return;
    m_root = DefaultRootWindow(m_display);
    m_connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

X11WindowFocus::~X11WindowFocus()
{
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

unsigned long X11WindowFocus::atom(const char *name) const
{
    return XInternAtom(m_display, name, False);
}

QByteArray X11WindowFocus::property(unsigned long window, const char *name, unsigned long type) const
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(m_display, window, atom(name), 0, 1024, False, type, &actualType, &format, &count,
            &remaining, &data)
            != Success
        || !data)
        return {};
    // Xlib hands 32-bit items back as longs.
    const qsizetype itemSize = format == 32 ? sizeof(long) : format / 8;
    QByteArray result(reinterpret_cast<const char *>(data), static_cast<qsizetype>(count) * itemSize);
    XFree(data);
    return actualType == None ? QByteArray() : result;
}

bool X11WindowFocus::windowManagerRuns() const
{
    // A window manager that ended leaves the id of its check window on the root: it runs only
    // while that window exists and names itself.
    X11ErrorTrap trap(m_display);
    const unsigned long check
        = cardinalProperty(m_display, m_root, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
    if (check == 0)
        return false;
    const bool names
        = cardinalProperty(m_display, check, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW) == check;
    return trap.sync() == 0 && names;
}

unsigned long X11WindowFocus::topLevelOf(unsigned long window) const
{
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, window, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
}

FocusWindow X11WindowFocus::describe(unsigned long window) const
{
    FocusWindow result;
    result.id = window;
    result.processIdentifier
        = static_cast<qint64>(cardinalProperty(m_display, window, atom("_NET_WM_PID"), XA_CARDINAL));
    XClassHint hint {};
    if (XGetClassHint(m_display, window, &hint)) {
        for (const char *name : {hint.res_name, hint.res_class}) {
            if (name && *name)
                result.identifiers.append(QString::fromLocal8Bit(name));
        }
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    for (const char *name : {"_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"}) {
        const QByteArray id = property(window, name, AnyPropertyType);
        if (!id.isEmpty())
            result.identifiers.append(QString::fromUtf8(id));
    }
    result.identifiers.removeDuplicates();
    return result;
}

std::optional<FocusWindow> X11WindowFocus::focusedWindow() const
{
    if (!m_display)
        return std::nullopt;
    X11ErrorTrap trap(m_display);
    unsigned long window = 0;
    if (windowManagerRuns()) {
        window = cardinalProperty(m_display, m_root, atom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
    } else {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        if (focus > PointerRoot)
            window = topLevelOf(focus);
    }
    if (window == 0 || window == m_root)
        return std::nullopt;
    FocusWindow result = describe(window);
    // The window may have gone while it was read.
    if (trap.sync() != 0)
        return std::nullopt;
    return result;
}

void X11WindowFocus::requestFocus(quint64 window)
{
    if (!m_display || window == 0)
        return;
    X11ErrorTrap trap(m_display);
    if (windowManagerRuns()) {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atom("_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        // Source 2: a request on the user's behalf, which window managers do not refuse as focus stealing.
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XRaiseWindow(m_display, window);
        XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    }
    XFlush(m_display);
}

void X11WindowFocus::beginShowing(QWindow *window, std::function<void()> taken)
{
    if (!m_connection || !window)
        return;
    if (!m_filtering) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filtering = true;
    }
    // Forget windows that are gone, whose numbers the server may give out again.
    m_showings.removeIf([](const auto &entry) { return entry.value().window.isNull(); });
    // The request goes out with the mapping that follows; it only has to be numbered.
    const quint32 start = xcb_no_operation(m_connection).sequence;
    m_showings.insert(quint32(window->winId()), {window, start, KeyboardHold::Awaited, std::move(taken)});
}

KeyboardHold X11WindowFocus::keyboardHold(const QWindow *window) const
{
    if (!window || !window->handle())
        return KeyboardHold::Unknown;
    const auto showing = m_showings.constFind(quint32(window->winId()));
    return showing == m_showings.cend() ? KeyboardHold::Unknown : showing->hold;
}

bool X11WindowFocus::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const int type = event->response_type & ~0x80;
    if (type != XCB_FOCUS_IN && type != XCB_FOCUS_OUT)
        return false;
    // Focus-in and focus-out events share one layout.
    const auto *focus = static_cast<const xcb_focus_in_event_t *>(message);
    // The pointer merely being over a window says nothing of its keyboard, and a grab only lends
    // the keyboard while its keys are down (our own shortcut's among them): the focus stays.
    if (focus->detail == XCB_NOTIFY_DETAIL_POINTER
        || (type == XCB_FOCUS_OUT && focus->mode == XCB_NOTIFY_MODE_GRAB))
        return false;
    const auto showing = m_showings.find(focus->event);
    if (showing == m_showings.end() || showing->window.isNull())
        return false;
    // Done by the server before the showing began, however late it reaches us: an earlier
    // showing's (the panel hidden by a key and shown again by the next).
    if (qint32(event->full_sequence - showing->start) < 0)
        return false;
    showing->hold = type == XCB_FOCUS_IN ? KeyboardHold::Held : KeyboardHold::Lost;
    // A copy: what it runs may begin another showing.
    if (const std::function<void()> taken = showing->taken; type == XCB_FOCUS_IN && taken)
        taken();
    return false;
}
