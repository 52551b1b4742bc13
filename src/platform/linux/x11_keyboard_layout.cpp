#include "platform/linux/x11_keyboard_layout.h"

#include "platform/key_positions.h"
#include "platform/linux/x11_support.h"

#include <QCoreApplication>
#include <QTimer>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

// The character of a keysym: Latin-1 keysyms are their code point, and keysyms of
// the Unicode range carry it in their low bits.
char32_t characterOf(KeySym keysym)
{
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
        return static_cast<char32_t>(keysym);
    if ((keysym & 0xff000000) == 0x01000000)
        return static_cast<char32_t>(keysym & 0x00ffffff);
    return 0;
}

// Byte offsets inside XKB events (XKBproto.h): the event's kind and, in a state
// notice, the effective group.
constexpr int xkbTypeOffset = 1;
constexpr int stateGroupOffset = 13;

} // namespace

X11KeyboardLayout::X11KeyboardLayout()
    : m_display(x11Display())
{
    if (!m_display)
        return;
    int opcode = 0;
    int error = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (!XkbQueryExtension(m_display, &opcode, &m_eventBase, &error, &major, &minor)) {
        m_eventBase = -1;
        return;
    }
    // Only adds to what Qt selected on the same connection.
    const unsigned long keymapEvents = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
    XkbSelectEvents(m_display, XkbUseCoreKbd, keymapEvents, keymapEvents);
    XkbSelectEventDetails(m_display, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
    XkbStateRec state;
    if (XkbGetState(m_display, XkbUseCoreKbd, &state) == Success)
        m_group = state.group;
    XFlush(m_display);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11KeyboardLayout::~X11KeyboardLayout()
{
    if (m_eventBase >= 0 && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

std::optional<int> X11KeyboardLayout::keyCodeForCharacter(char16_t character) const
{
    if (!m_display || m_eventBase < 0)
        return std::nullopt;
    // Read afresh: Xlib's own copy is not refreshed, since Qt reads the connection's events.
    XkbDescPtr keyboard = XkbGetMap(m_display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!keyboard)
        return std::nullopt;
    XkbStateRec state;
    const int group = XkbGetState(m_display, XkbUseCoreKbd, &state) == Success ? state.group : 0;
    std::optional<int> found;
    for (int macKeyCode = 0; macKeyCode <= 127 && !found; ++macKeyCode) {
        const KeyPosition *position = KeyPositions::byMacKeyCode(macKeyCode);
        if (!position)
            continue;
        const int code = position->x11KeyCode;
        if (code < keyboard->min_key_code || code > keyboard->max_key_code)
            continue;
        const int groups = XkbKeyNumGroups(keyboard, code);
        if (groups == 0)
            continue;
        const int keyGroup = group < groups ? group : group % groups;
        if (XkbKeyGroupWidth(keyboard, code, keyGroup) == 0)
            continue;
        if (characterOf(XkbKeySymEntry(keyboard, code, 0, keyGroup)) == character)
            found = macKeyCode;
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return found;
}

bool X11KeyboardLayout::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *bytes = static_cast<const unsigned char *>(message);
    if ((bytes[0] & 0x7f) != m_eventBase)
        return false;
    switch (bytes[xkbTypeOffset]) {
    case XkbNewKeyboardNotify:
    case XkbMapNotify:
        scheduleNotice();
        break;
    case XkbStateNotify:
        if (bytes[stateGroupOffset] != m_group) {
            m_group = bytes[stateGroupOffset];
            scheduleNotice();
        }
        break;
    default:
        break;
    }
    // Qt keeps its own keymap up to date from the same events.
    return false;
}

void X11KeyboardLayout::scheduleNotice()
{
    // One switch sends several events; one notice follows them.
    if (m_noticePending)
        return;
    m_noticePending = true;
    QTimer::singleShot(0, &m_noticeContext, [this] {
        m_noticePending = false;
        notifyChanged();
    });
}
