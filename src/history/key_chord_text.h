#pragma once

#include <QKeyCombination>
#include <QString>
#include <Qt>

// How a person on Linux reads a key chord: the modifiers in the order Ctrl, Alt, Super, Shift,
// then the key, joined by "+": "Ctrl+P", "Alt+Shift+V", "Super+Shift+S", "Ctrl+Return".
// Every shortcut the application shows is written by these.
QString keyChordText(Qt::KeyboardModifiers modifiers, const QString &keyName);
QString keyChordText(Qt::KeyboardModifiers modifiers, int macKeyCode);
// An in-window shortcut as Qt names it: Ctrl+Z, Ctrl+-, Ctrl+\.
QString keyChordText(QKeyCombination keys);

// The name of a Qt key as a Linux keyboard labels it, the one every shown shortcut uses: "P",
// "Return", "Esc", "Page Down", "Delete".
QString keyName(int qtKey);

// The name of a key position as a US keyboard labels it ("P", "Return", "Esc", "Left");
// empty for a position outside the table.
QString keyPositionName(int macKeyCode);

// The key of a stored shortcut in Linux words: the character its display shows where that is
// one (what the user's layout put on the key), else the position's name, so that a stored
// "PGDOWN" reads "Page Down".
QString shortcutKeyName(const QString &display, int macKeyCode);

// The key of a stored display text ("⌥⇧V", "⌃⌥↩") in Linux words ("V", "Return"): the
// modifier glyphs dropped, a key glyph named.
QString keyNameFromDisplay(const QString &display);

// A stored CarbonModifier mask as the keys a Linux user presses: Control is Ctrl, Option is
// Alt, Command is Super.
Qt::KeyboardModifiers physicalModifiers(quint32 carbonModifiers);
