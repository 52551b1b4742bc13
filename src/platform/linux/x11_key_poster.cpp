/*
 * Types a chord into whichever window has the focus by faking key events through XTEST. A
 * keystroke first lifts the modifiers held down, then presses the chord's own, taps the key and
 * lets the modifiers go. Each event passes through send(), which also records it as injected if
 * the key has a known position. Without XTEST or a key code for the key, nothing is sent.
 */
#include "platform/linux/x11_key_poster.h"

#include "platform/clock.h"
#include "platform/key_positions.h"
#include "platform/linux/x11_support.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <array>

namespace {

// The physical key pressed for each modifier of a chord, in pressing order.
constexpr std::array<std::pair<quint32, int>, 4> modifierKeys {{
    {CarbonModifier::controlKey, MacKeyCode::Control},
    {CarbonModifier::optionKey, MacKeyCode::Option},
    {CarbonModifier::shiftKey, MacKeyCode::Shift},
    {CarbonModifier::cmdKey, MacKeyCode::Command},
}};

} // namespace

X11KeyPoster::X11KeyPoster(const Clock &clock)
    : m_clock(clock)
    , m_display(x11Display())
{
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    m_hasXTest = m_display && XTestQueryExtension(m_display, &eventBase, &errorBase, &major, &minor);
}

void X11KeyPoster::postKeystroke(int keyCode, quint32 modifiers)
{
    const int key = KeyPositions::x11KeyCode(keyCode);
    if (!m_hasXTest || key == 0)
        return;
    X11ErrorTrap trap(m_display);
    releaseHeldModifiers();
    for (const auto &[mask, macKeyCode] : modifierKeys) {
        if (modifiers & mask)
            send(KeyPositions::x11KeyCode(macKeyCode), true);
    }
    send(key, true);
    send(key, false);
    // Released in reverse: Control+Shift goes out as Control down, Shift down, key down, key up,
    // Shift up, Control up.
    for (auto it = modifierKeys.rbegin(); it != modifierKeys.rend(); ++it) {
        if (modifiers & it->first)
            send(KeyPositions::x11KeyCode(it->second), false);
    }
    XFlush(m_display);
}

void X11KeyPoster::releaseHeldModifiers()
{
    // The Alt of a hot key may still be down: the target must see only the chord posted.
    for (const X11ModifierKeys &modifier : x11ModifierKeys(m_display)) {
        for (const int code : modifier.held)
            send(code, false);
    }
}

void X11KeyPoster::send(int x11KeyCode, bool down)
{
    XTestFakeKeyEvent(m_display, static_cast<unsigned int>(x11KeyCode), down ? True : False, CurrentTime);
    // The record is kept under the Mac key code, so the X11 code is translated back first.
    if (const KeyPosition *position = KeyPositions::byX11KeyCode(x11KeyCode))
        recordInjection(position->macKeyCode, down, m_clock.monotonic());
}
