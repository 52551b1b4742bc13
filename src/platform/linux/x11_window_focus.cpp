#include "platform/linux/x11_window_focus.h"

#include "platform/linux/x11_display.h"

#include <QGuiApplication>
#include <QWindow>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <vector>

namespace {

bool s_failed = false;

int recordError(Display *, XErrorEvent *)
{
    s_failed = true;
    return 0;
}

// Runs one request synchronously and tells whether the server refused it.
template <typename Request> bool succeeds(Display *display, Request request)
{
    XSync(display, False);
    s_failed = false;
    const auto previous = XSetErrorHandler(recordError);
    request();
    XSync(display, False);
    XSetErrorHandler(previous);
    return !s_failed;
}

Atom atom(Display *display, const char *name)
{
    return XInternAtom(display, name, False);
}

// The 32-bit items of a property of the root window, empty when it is absent or of another type.
std::vector<unsigned long> rootProperty(Display *display, const char *name, Atom wantedType, long maxItems)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, DefaultRootWindow(display), atom(display, name), 0, maxItems, False,
            wantedType, &type, &format, &count, &remaining, &data)
        != Success)
        return items;
    if (data && type == wantedType && format == 32) {
        // Xlib hands 32-bit items over as longs.
        const auto *values = reinterpret_cast<const unsigned long *>(data);
        items.assign(values, values + count);
    }
    if (data)
        XFree(data);
    return items;
}

// The window the manager reports as active, or 0 without a manager that reports one.
Window activeWindow(Display *display)
{
    const auto items = rootProperty(display, "_NET_ACTIVE_WINDOW", XA_WINDOW, 1);
    return items.empty() ? 0 : items.front();
}

bool managerActivatesWindows(Display *display)
{
    const auto atoms = rootProperty(display, "_NET_SUPPORTED", XA_ATOM, 4096);
    return std::find(atoms.cbegin(), atoms.cend(), atom(display, "_NET_ACTIVE_WINDOW")) != atoms.cend();
}

Window focusedWindow(Display *display)
{
    if (managerActivatesWindows(display)) {
        if (const Window active = activeWindow(display))
            return active;
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus == PointerRoot ? 0 : focus;
}

bool isOwnWindow(Window window)
{
    const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.cbegin(), windows.cend(),
        [window](QWindow *own) { return own->handle() && own->winId() == window; });
}

} // namespace

void X11WindowFocus::remember()
{
    Display *display = X11Display::get();
    if (!display)
        return;
    const Window window = focusedWindow(display);
    if (window && !isOwnWindow(window))
        m_window = window;
}

void X11WindowFocus::restore()
{
    Display *display = X11Display::get();
    const Window window = m_window;
    m_window = 0;
    if (!display || !window)
        return;
    XWindowAttributes attributes;
    if (!succeeds(display, [&] { XGetWindowAttributes(display, window, &attributes); })
        || attributes.map_state != IsViewable)
        return;
    if (managerActivatesWindows(display)) {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atom(display, "_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // a request on the user's behalf, which managers honour
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, DefaultRootWindow(display), False,
            SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(display);
        return;
    }
    succeeds(display, [&] { XSetInputFocus(display, window, RevertToParent, CurrentTime); });
}
