/*
 * Keeps the key code that types "v" in a variable guarded by a mutex, so other threads can read it
 * without touching the layout. The watch fills it once at start, and each layout change then
 * refreshes it, has the current registry, if any, register its hot keys again and posts a
 * notification.
 */
#include "history/paste_key_code.h"

#include "history/hot_key_registry.h"
#include "platform/key_positions.h"
#include "platform/keyboard_layout.h"
#include "platform/notification_center.h"
#include "platform/platform.h"

#include <mutex>

namespace {

std::mutex &pasteKeyCodeLock()
{
    static std::mutex lock;
    return lock;
}

quint16 storedPasteKeyCode = MacKeyCode::V;
// Not covered by the lock, so only the main thread may touch it.
bool layoutWatchStarted = false;

void storePasteKeyCode()
{
    // Computed outside the lock: the key tap must never wait for a layout read.
    const quint16 code = static_cast<quint16>(keyCode(u'v').value_or(MacKeyCode::V));
    const std::lock_guard guard(pasteKeyCodeLock());
    storedPasteKeyCode = code;
}

} // namespace

quint16 pasteKeyCode()
{
    const std::lock_guard guard(pasteKeyCodeLock());
    return storedPasteKeyCode;
}

std::optional<int> keyCode(char16_t character)
{
    KeyboardLayout *layout = platform().keyboardLayout;
    return layout ? layout->keyCodeForCharacter(character) : std::nullopt;
}

void startKeyboardLayoutWatch()
{
    if (layoutWatchStarted)
        return;
    layoutWatchStarted = true;
    storePasteKeyCode();
    if (KeyboardLayout *layout = platform().keyboardLayout)
        layout->setChangeHandler(keyboardLayoutChanged);
}

void keyboardLayoutChanged()
{
    // Stored first, so that code reading pasteKeyCode() while hot keys register or the
    // notification is handled gets the new layout's value.
    storePasteKeyCode();
    if (HotKeyRegistry *registry = HotKeyRegistry::current())
        registry->registerHotKeys();
    platform().notifications->post(Notifications::keyboardLayoutChanged);
}

void resetKeyboardLayoutWatchForTesting()
{
    layoutWatchStarted = false;
    const std::lock_guard guard(pasteKeyCodeLock());
    storedPasteKeyCode = MacKeyCode::V;
}
