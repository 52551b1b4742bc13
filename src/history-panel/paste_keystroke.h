#pragma once

#include "platform/window_focus.h"

#include <QtGlobal>
#include <optional>

// The focused window when it belongs to another application.
std::optional<FocusWindow> foreignFocusedWindow();

// The modifiers of the chord that makes the target paste: Ctrl+V, and Ctrl+Shift+V for text
// into a terminal, where Ctrl+V belongs to the program running in it (a picture goes
// there as Ctrl+V, for that program to read the clipboard itself).
quint32 pasteChordModifiers(bool image, bool terminal);

// Notes the window the user works in before this application takes the focus, so that
// the paste can go back to it. Main thread.
void rememberPasteTarget();

// Posts the paste chord into the window the user works in: the focused window of another
// application, else the one remembered. When that window lost the focus to this application,
// it gets the focus back first and the chord follows once it has it, or after half a second.
void postPasteKeystroke(bool image);

// Asks for the trust that posting needs, where the platform has a way to ask.
void requestAccessibilityTrust();

// Forgets the remembered window, for tests.
void resetPasteTargetForTesting();
