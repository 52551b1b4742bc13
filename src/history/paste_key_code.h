#pragma once

#include <QtGlobal>
#include <optional>

// The key code that types "v" on the current keyboard layout (9 until computed and
// whenever the layout has no such key). Any thread: the key tap reads it too.
quint16 pasteKeyCode();

// The first key position whose unshifted level types the character on the current layout.
std::optional<int> keyCode(char16_t character);

// Computes the key code of "v" and follows layout changes, once per process. Main thread.
void startKeyboardLayoutWatch();
// Recomputes the key code of "v" and registers the global hot keys again.
void keyboardLayoutChanged();

// Forgets the watch and the key code, for tests that install another platform.
void resetKeyboardLayoutWatchForTesting();
