#include "platform/linux/x11_window_focus.h"

#include "platform/linux/x11_display.h"

#include <QGuiApplication>
#include <QWindow>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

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

// The window the manager reports as active, or 0 without a manager that reports one.
Window activeWindow(Display *display)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    Window window = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), atom(display, "_NET_ACTIVE_WINDOW"), 0, 1,
            False, XA_WINDOW, &type, &format, &count, &remaining, &data)
            == Success
        && data) {
        if (type == XA_WINDOW && format == 32 && count == 1)
            window = *reinterpret_cast<Window *>(data);
        XFree(data);
    }
    return window;
}

bool managerActivatesWindows(Display *display)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    bool supported = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display), atom(display, "_NET_SUPPORTED"), 0, 4096,
            False, XA_ATOM, &type, &format, &count, &remaining, &data)
            == Success
        && data) {
        const Atom wanted = atom(display, "_NET_ACTIVE_WINDOW");
        const auto *atoms = reinterpret_cast<Atom *>(data);
        supported = type == XA_ATOM && std::find(atoms, atoms + count, wanted) != atoms + count;
        XFree(data);
    }
    return supported;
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
