/*
 * Sends the paste chord to the window the user was working in, even when this application has
 * since taken the focus. rememberPasteTarget has to run before that happens; postPasteKeystroke
 * later prefers a foreign window that has the focus now and falls back on the remembered one. For
 * the remembered one it requests the focus and polls through the main queue until the window has
 * it or time is up.
 */
#include "history-panel/paste_keystroke.h"

#include "history-panel/terminal_applications.h"
#include "history/paste_key_code.h"
#include "platform/accessibility_trust.h"
#include "platform/clock.h"
#include "platform/key_positions.h"
#include "platform/key_poster.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "platform/window_focus.h"

#include <QCoreApplication>

namespace {

constexpr double focusPollInterval = 0.02;
constexpr double focusWaitLimit = 0.5;

std::optional<FocusWindow> rememberedTarget;

bool hasFocus(quint64 window)
{
    const std::optional<FocusWindow> focused = platform().windowFocus->focusedWindow();
    return focused && focused->id == window;
}

void post(quint32 modifiers)
{
    platform().keyPoster->postKeystroke(pasteKeyCode(), modifiers);
}

// Queues itself again rather than sleeping, so the main thread stays free. With a step of 0.02 s
// and a limit of 0.5 s it checks roughly 25 times, then posts whether or not the focus arrived.
void postWhenFocused(quint64 window, quint32 modifiers, double deadline)
{
    if (hasFocus(window) || platform().clock->monotonic() >= deadline) {
        post(modifiers);
        return;
    }
    platform().mainQueue->asyncAfter(
        focusPollInterval, [window, modifiers, deadline] { postWhenFocused(window, modifiers, deadline); });
}

} // namespace

std::optional<FocusWindow> foreignFocusedWindow()
{
    WindowFocus *focus = platform().windowFocus;
    std::optional<FocusWindow> window = focus ? focus->focusedWindow() : std::nullopt;
    if (window && window->processIdentifier == QCoreApplication::applicationPid())
        return std::nullopt;
    return window;
}

quint32 pasteChordModifiers(bool image, bool terminal)
{
    if (terminal && !image)
        return CarbonModifier::controlKey | CarbonModifier::shiftKey;
    return CarbonModifier::controlKey;
}

void rememberPasteTarget()
{
    // While one of our own windows has the focus, or none does, the earlier target stays.
    if (const std::optional<FocusWindow> window = foreignFocusedWindow())
        rememberedTarget = window;
}

void postPasteKeystroke(bool image)
{
    const std::optional<FocusWindow> focused = foreignFocusedWindow();
    const std::optional<FocusWindow> target = focused ? focused : rememberedTarget;
    const quint32 modifiers
        = pasteChordModifiers(image, target && isTerminalApplication(target->identifiers));
    // Without any target the chord is still posted at once, as Ctrl+V.
    if (!target || focused) {
        post(modifiers);
        return;
    }
    platform().windowFocus->requestFocus(target->id);
    postWhenFocused(target->id, modifiers, platform().clock->monotonic() + focusWaitLimit);
}

void requestAccessibilityTrust()
{
    // X11 has no permission to grant and no settings pane for it: asking is all there is.
    platform().accessibility->requestTrust();
}

void resetPasteTargetForTesting()
{
    rememberedTarget.reset();
}
