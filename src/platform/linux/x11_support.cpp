/*
 * Holds the Xlib helpers that the X11 code shares. Errors of watched connections go through one
 * process-wide handler into a table guarded by a mutex. X11ErrorTrap brackets a stretch of
 * requests with that watch and syncs at both ends, because Xlib reports errors only when replies
 * are read. The remaining functions keep no state: they translate modifier masks and query the
 * server about keys and window properties.
 */
#include "platform/linux/x11_support.h"

#include "platform/key_positions.h"

#include <QGuiApplication>
#include <QHash>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <mutex>
#include <unistd.h>
#include <utility>

namespace {

struct Watch
{
    int depth = 0;
    int firstError = 0;
};

std::mutex watchLock;
QHash<Display *, Watch> watches;
XErrorHandler previousHandler = nullptr;

// The lock covers only the table lookup. It is released before the earlier handler runs, so that
// handler may itself call the watch functions without deadlocking.
int routeError(Display *display, XErrorEvent *event)
{
    {
        const std::lock_guard guard(watchLock);
        const auto watch = watches.find(display);
        if (watch != watches.end()) {
            // Later errors are dropped until takeX11Error() sets the code back to 0, so the caller
            // sees the first failure and not what followed from it.
            if (watch->firstError == 0)
                watch->firstError = event->error_code;
            return 0;
        }
    }
    return previousHandler ? previousHandler(display, event) : 0;
}

// Xlib's own handler calls exit() from inside the call that met the loss: destructors would then
// run on objects still in use, some half made. Leaving at once keeps every file as it stands; a
// canvas's working folder is offered back at the next start.
int displayLost(Display *)
{
    static const char message[] = "The X display was lost; leaving.\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
    _exit(1);
}

} // namespace

void leaveWhenDisplayLost()
{
    XSetIOErrorHandler(displayLost);
}

Display *x11Display()
{
    auto *application = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return application ? application->display() : nullptr;
}

bool hasXFixes(Display *display)
{
    int opcode = 0;
    int event = 0;
    int error = 0;
    return XQueryExtension(display, "XFIXES", &opcode, &event, &error);
}

QByteArray displayName(Display *display)
{
    return QByteArray(DisplayString(display));
}

void watchX11Errors(Display *display)
{
    const std::lock_guard guard(watchLock);
    // Installed once only: a second XSetErrorHandler would return routeError itself, and an error
    // on an unwatched connection would then recurse without end.
    if (!previousHandler)
        previousHandler = XSetErrorHandler(routeError);
    ++watches[display].depth;
}

void unwatchX11Errors(Display *display)
{
    const std::lock_guard guard(watchLock);
    const auto watch = watches.find(display);
    if (watch != watches.end() && --watch->depth == 0)
        watches.erase(watch);
}

int takeX11Error(Display *display)
{
    const std::lock_guard guard(watchLock);
    const auto watch = watches.find(display);
    return watch == watches.end() ? 0 : std::exchange(watch->firstError, 0);
}

X11ErrorTrap::X11ErrorTrap(Display *display)
    : m_display(display)
{
    // Flushes out errors of earlier requests before the watch starts, so they are not charged to
    // this trap.
    XSync(m_display, False);
    watchX11Errors(m_display);
}

X11ErrorTrap::~X11ErrorTrap()
{
    // Errors of the last requests must arrive while the connection is still watched; after the
    // unwatch they would reach the earlier handler.
    XSync(m_display, False);
    unwatchX11Errors(m_display);
}

int X11ErrorTrap::sync()
{
    XSync(m_display, False);
    return takeX11Error(m_display);
}

unsigned int x11ModifierMask(quint32 carbon)
{
    unsigned int mask = 0;
    if (carbon & CarbonModifier::controlKey)
        mask |= ControlMask;
    if (carbon & CarbonModifier::optionKey)
        mask |= Mod1Mask;
    if (carbon & CarbonModifier::shiftKey)
        mask |= ShiftMask;
    if (carbon & CarbonModifier::cmdKey)
        mask |= Mod4Mask;
    return mask;
}

// State bits without a counterpart here are dropped: ControlMask with LockMask gives controlKey
// alone.
quint32 carbonModifierMask(unsigned int state)
{
    quint32 mask = 0;
    if (state & ControlMask)
        mask |= CarbonModifier::controlKey;
    if (state & Mod1Mask)
        mask |= CarbonModifier::optionKey;
    if (state & ShiftMask)
        mask |= CarbonModifier::shiftKey;
    if (state & Mod4Mask)
        mask |= CarbonModifier::cmdKey;
    return mask;
}

unsigned int numLockMask(Display *display)
{
    const unsigned int mask = XkbKeysymToModifiers(display, XK_Num_Lock);
    return mask ? mask : Mod2Mask;
}

QList<unsigned int> grabMasks(quint32 carbonModifiers, unsigned int numLock)
{
    const unsigned int base = x11ModifierMask(carbonModifiers);
    // X matches a grab against the exact modifier state, so each lock combination needs its own.
    // Control (4) with Num Lock on Mod2 (16) gives 4, 6, 20 and 22.
    return {base, base | LockMask, base | numLock, base | LockMask | numLock};
}

QList<X11ModifierKeys> x11ModifierKeys(Display *display)
{
    char keys[32] = {};
    XQueryKeymap(display, keys);
    XModifierKeymap *map = XGetModifierMapping(display);
    if (!map)
        return {};
    QList<X11ModifierKeys> modifiers;
    for (int modifier = 0; modifier < 8; ++modifier) {
        X11ModifierKeys entry {1u << modifier, {}, {}};
        for (int i = 0; i < map->max_keypermod; ++i) {
            // The map is eight rows of max_keypermod codes, padded with 0. With four per row,
            // Control (modifier 2) starts at index 8.
            const int code = map->modifiermap[modifier * map->max_keypermod + i];
            if (code == 0)
                continue;
            entry.keys.append(code);
            // The keymap holds one bit per key code: code 50 is bit 2 of byte 6.
            if (keys[code / 8] & (1 << (code % 8)))
                entry.held.append(code);
        }
        modifiers.append(entry);
    }
    XFreeModifiermap(map);
    return modifiers;
}

unsigned long cardinalProperty(
    Display *display, unsigned long window, unsigned long property, unsigned long type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    unsigned long value = 0;
    // Xlib hands back format 32 items as longs, even where a long has 64 bits, hence the cast.
    if (XGetWindowProperty(
            display, window, property, 0, 1, False, type, &actualType, &format, &count, &after, &data)
            == Success
        && data && (type == AnyPropertyType || actualType == type) && format == 32 && count == 1)
        value = *reinterpret_cast<unsigned long *>(data);
    if (data)
        XFree(data);
    return value;
}
