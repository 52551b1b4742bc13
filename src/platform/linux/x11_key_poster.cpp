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

int x11KeyCode(int macKeyCode)
{
    const KeyPosition *position = KeyPositions::byMacKeyCode(macKeyCode);
    return position ? position->x11KeyCode : 0;
}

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
    const int key = x11KeyCode(keyCode);
    if (!m_hasXTest || key == 0)
        return;
    X11ErrorTrap trap(m_display);
    releaseHeldModifiers();
    for (const auto &[mask, macKeyCode] : modifierKeys) {
        if (modifiers & mask)
            send(x11KeyCode(macKeyCode), true);
    }
    send(key, true);
    send(key, false);
    for (auto it = modifierKeys.rbegin(); it != modifierKeys.rend(); ++it) {
        if (modifiers & it->first)
            send(x11KeyCode(it->second), false);
    }
    XFlush(m_display);
}

void X11KeyPoster::releaseHeldModifiers()
{
    // The Alt of a hot key may still be down: the target must see only the chord posted.
    char keys[32] = {};
    XQueryKeymap(m_display, keys);
    XModifierKeymap *map = XGetModifierMapping(m_display);
    if (!map)
        return;
    for (int i = 0; i < 8 * map->max_keypermod; ++i) {
        const int code = map->modifiermap[i];
        if (code != 0 && (keys[code / 8] & (1 << (code % 8))))
            send(code, false);
    }
    XFreeModifiermap(map);
}

void X11KeyPoster::send(int x11KeyCode, bool down)
{
    XTestFakeKeyEvent(m_display, static_cast<unsigned int>(x11KeyCode), down ? True : False, CurrentTime);
    if (const KeyPosition *position = KeyPositions::byX11KeyCode(x11KeyCode))
        recordInjection(position->macKeyCode, down, m_clock.monotonic());
}
