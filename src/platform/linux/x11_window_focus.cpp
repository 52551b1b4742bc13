#include "platform/linux/x11_window_focus.h"

#include "platform/linux/x11_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

X11WindowFocus::X11WindowFocus()
    : m_display(x11Display())
{
    if (m_display)
        m_root = DefaultRootWindow(m_display);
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
