#include "platform/linux/x11_window_states.h"

#include "platform/linux/x11_support.h"

#include <QWidget>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <vector>

namespace {
// The source of a request: a normal application.
constexpr long sourceApplication = 1;
constexpr long stateRemove = 0;
constexpr long stateAdd = 1;
} // namespace

X11WindowStates::X11WindowStates()
    : m_display(x11Display())
{
}

unsigned long X11WindowStates::atom(const char *name) const
{
    return XInternAtom(m_display, name, False);
}

void X11WindowStates::sendToRoot(unsigned long window, const char *message, long l0, long l1, long l2)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(message);
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = sourceApplication;
    XSendEvent(m_display, DefaultRootWindow(m_display), False,
        SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void X11WindowStates::setState(QWidget *window, const char *state, bool on)
{
    if (!m_display || !window)
        return;
    const auto id = static_cast<unsigned long>(window->winId());
    X11ErrorTrap trap(m_display);
    XWindowAttributes attributes {};
    const bool mapped
        = XGetWindowAttributes(m_display, id, &attributes) && attributes.map_state != IsUnmapped;
    const Atom property = atom("_NET_WM_STATE");
    const Atom value = atom(state);
    if (mapped) {
        sendToRoot(id, "_NET_WM_STATE", on ? stateAdd : stateRemove, static_cast<long>(value), 0);
    } else {
        // The window manager reads the property when the window maps.
        std::vector<Atom> atoms;
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(
                m_display, id, property, 0, 64, False, XA_ATOM, &type, &format, &count, &remaining, &data)
                == Success
            && data) {
            const auto *items = reinterpret_cast<const Atom *>(data);
            atoms.assign(items, items + count);
            XFree(data);
        }
        std::erase(atoms, value);
        if (on)
            atoms.push_back(value);
        XChangeProperty(m_display, id, property, XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<const unsigned char *>(atoms.data()), static_cast<int>(atoms.size()));
    }
    trap.sync();
}

void X11WindowStates::setKeepAbove(QWidget *window, bool above)
{
    setState(window, "_NET_WM_STATE_ABOVE", above);
}

void X11WindowStates::setOnAllDesktops(QWidget *window, bool all)
{
    setState(window, "_NET_WM_STATE_STICKY", all);
}

void X11WindowStates::moveToCurrentDesktop(QWidget *window)
{
    if (!m_display || !window)
        return;
    X11ErrorTrap trap(m_display);
    const unsigned long root = DefaultRootWindow(m_display);
    // Without the root's property there are no desktops to move between.
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(m_display, root, atom("_NET_CURRENT_DESKTOP"), 0, 1, False, XA_CARDINAL, &type,
            &format, &count, &remaining, &data)
            != Success
        || !data || count == 0) {
        if (data)
            XFree(data);
        return;
    }
    const long desktop = static_cast<long>(*reinterpret_cast<const unsigned long *>(data));
    XFree(data);
    sendToRoot(static_cast<unsigned long>(window->winId()), "_NET_WM_DESKTOP", desktop, sourceApplication, 0);
    trap.sync();
}
