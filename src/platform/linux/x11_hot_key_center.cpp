#include "platform/linux/x11_hot_key_center.h"

#include "platform/key_positions.h"
#include "platform/linux/x11_support.h"

#include <QCoreApplication>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

X11HotKeyCenter::X11HotKeyCenter()
    : m_display(x11Display())
{
    if (!m_display)
        return;
    m_root = DefaultRootWindow(m_display);
    m_numLockMask = numLockMask(m_display);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11HotKeyCenter::~X11HotKeyCenter()
{
    if (!m_display)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    const auto grabbed = m_grabbed;
    for (const auto &[keyCode, modifiers] : grabbed)
        ungrab(keyCode, modifiers);
    XFlush(m_display);
}

bool X11HotKeyCenter::grab(quint32 keyCode, quint32 modifiers)
{
    const int code = KeyPositions::x11KeyCode(static_cast<int>(keyCode));
    if (!m_display || code == 0)
        return false;
    X11ErrorTrap trap(m_display);
    for (const unsigned int mask : grabMasks(modifiers, m_numLockMask))
        XGrabKey(m_display, code, mask, m_root, False, GrabModeAsync, GrabModeAsync);
    if (trap.sync() != 0) {
        // Another client holds some variant: let go of the ones this process got.
        for (const unsigned int mask : grabMasks(modifiers, m_numLockMask))
            XUngrabKey(m_display, code, mask, m_root);
        return false;
    }
    m_grabbed.append({keyCode, modifiers});
    return true;
}

void X11HotKeyCenter::ungrab(quint32 keyCode, quint32 modifiers)
{
    const int code = KeyPositions::x11KeyCode(static_cast<int>(keyCode));
    if (!m_display || code == 0 || !m_grabbed.removeOne({keyCode, modifiers}))
        return;
    // The same combination registered twice stays held until both let go.
    if (m_grabbed.contains(std::pair {keyCode, modifiers}))
        return;
    X11ErrorTrap trap(m_display);
    for (const unsigned int mask : grabMasks(modifiers, m_numLockMask))
        XUngrabKey(m_display, code, mask, m_root);
}

bool X11HotKeyCenter::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const auto type = event->response_type & 0x7f;
    if (type == XCB_KEY_RELEASE) {
        // Seen in whichever of our windows gets it: the grab may have passed to a panel.
        const auto *release = static_cast<const xcb_key_release_event_t *>(message);
        m_repeats.release(release->detail, release->time);
        return false;
    }
    if (type != XCB_KEY_PRESS)
        return false;
    const auto *press = static_cast<const xcb_key_press_event_t *>(message);
    if (press->event != m_root)
        return false;
    const KeyPosition *position = KeyPositions::byX11KeyCode(press->detail);
    if (!position)
        return false;
    if (!m_repeats.press(press->detail, press->time))
        return true;
    // The toolkit hands the keys that came before to their windows only after this batch of
    // events: acting on the press here would overtake them (Escape typed into the history panel
    // just before its shortcut would reach it after the shortcut's toggle has read it as shown).
    const quint32 keyCode = static_cast<quint32>(position->macKeyCode);
    const quint32 modifiers = carbonModifierMask(press->state);
    QMetaObject::invokeMethod(
        &m_deliveries, [this, keyCode, modifiers] { pressed(keyCode, modifiers); }, Qt::QueuedConnection);
    return true;
}
