/*
 * Sets a window's EWMH states and desktop number through Xlib. The public setters end in setState
 * or setDesktop, and both of those choose their route by isShown: a client message sent to the
 * root window once the window is shown, a direct property write before that. Either way the
 * requests run under an X11ErrorTrap, and without a display or a window nothing is done.
 */
#include "platform/linux/x11_window_states.h"

#include "platform/linux/x11_support.h"

#include <QList>
#include <QWindow>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

constexpr long stateRemove = 0;
constexpr long stateAdd = 1;
// The request comes from an ordinary application.
constexpr long sourceApplication = 1;

Atom atom(Display *display, const char *name)
{
    return XInternAtom(display, name, False);
}

// Slots past the end of data stay zero because the event starts zeroed, and items past the fifth
// are dropped: setDesktop's two values fill l[0] and l[1] and leave l[2] to l[4] at 0.
void sendToRoot(Display *display, Window window, Atom type, const QList<long> &data)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (int i = 0; i < data.size() && i < 5; ++i)
        event.xclient.data.l[i] = data[i];
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
        &event);
    XFlush(display);
}

// Gives an empty list when the property is missing or holds another type, so the caller can edit
// the result either way. At most 1024 atoms are read.
QList<Atom> atomList(Display *display, Window window, Atom property)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    QList<Atom> atoms;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, XA_ATOM, &actualType, &format, &count,
            &remaining, &data)
            == Success
        && data) {
        if (actualType == XA_ATOM && format == 32) {
            const auto *items = reinterpret_cast<const Atom *>(data);
            atoms = QList<Atom>(items, items + count);
        }
        XFree(data);
    }
    return atoms;
}

// A window counts as shown from show() on: its map request is on its way to the window manager.
bool isShown(const QWindow *window)
{
    return window->isVisible();
}

} // namespace

void X11WindowStates::setState(QWindow *window, const char *state, bool on)
{
    Display *display = x11Display();
    if (!display || !window)
        return;
    const Window id = window->winId();
    const Atom netWmState = atom(display, "_NET_WM_STATE");
    const Atom wanted = atom(display, state);
    X11ErrorTrap trap(display);
    if (isShown(window)) {
        sendToRoot(
            display, id, netWmState, {on ? stateAdd : stateRemove, long(wanted), 0, sourceApplication});
    } else {
        // Qt adds its own states to what the property holds when it maps the window.
        QList<Atom> atoms = atomList(display, id, netWmState);
        // Taking the atom out first keeps it from being listed twice, and the other states
        // survive: with A and B set, turning B on gives A, B and turning it off gives A.
        atoms.removeAll(wanted);
        if (on)
            atoms.append(wanted);
        XChangeProperty(display, id, netWmState, XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<const unsigned char *>(atoms.constData()), int(atoms.size()));
    }
    trap.sync();
}

void X11WindowStates::setAbove(QWindow *window, bool on)
{
    setState(window, "_NET_WM_STATE_ABOVE", on);
}

void X11WindowStates::setOnAllDesktops(QWindow *window, bool on)
{
    // Window managers differ: some keep a window on every desktop by the sticky state, others
    // (Openbox) only by the desktop number meaning all of them.
    setState(window, "_NET_WM_STATE_STICKY", on);
    // Turning this off has to replace the all-desktops number with a real one, or a window manager
    // that goes by the number would keep the window everywhere.
    if (on)
        setDesktop(window, allDesktops);
    else
        moveToCurrentDesktop(window);
}

void X11WindowStates::moveToCurrentDesktop(QWindow *window)
{
    Display *display = x11Display();
    if (!display || !window)
        return;
    const Window root = DefaultRootWindow(display);
    setDesktop(
        window, long(cardinalProperty(display, root, atom(display, "_NET_CURRENT_DESKTOP"), XA_CARDINAL)));
}

void X11WindowStates::setDesktop(QWindow *window, long desktop)
{
    Display *display = x11Display();
    if (!display || !window)
        return;
    X11ErrorTrap trap(display);
    const Window id = window->winId();
    const Atom property = atom(display, "_NET_WM_DESKTOP");
    if (isShown(window)) {
        sendToRoot(display, id, property, {desktop, sourceApplication});
    } else {
        // Format 32 makes Xlib read the data as longs, so the address of desktop fits even where a
        // long has 64 bits.
        XChangeProperty(display, id, property, XA_CARDINAL, 32, PropModeReplace,
            reinterpret_cast<const unsigned char *>(&desktop), 1);
    }
    trap.sync();
}
