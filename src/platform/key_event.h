#pragma once

#include <QString>

class QKeyEvent;

// A key press as the shortcut rules see it: the key's position, the modifiers held and
// the characters the key types.
struct KeyEvent
{
    int keyCode = -1; // macOS virtual key code of the key's position; -1 for an unknown key
    quint32 modifiers = 0; // CarbonModifier mask of Control, Option, Shift and Command
    // What the key types with Control, Alt and Super ignored (Shift applied); keys that
    // type nothing carry their name ("F5").
    QString characters;

    bool operator==(const KeyEvent &) const = default;
};

KeyEvent keyEventFrom(const QKeyEvent &event);
// A press of Shift, Control, Alt, Super and the like alone: on their own they are no key press
// a shortcut can be made of.
bool isModifierKeyPress(const QKeyEvent &event);
