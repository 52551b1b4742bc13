#pragma once

#include <QHash>
#include <QString>

struct KeyEvent;

// The character of a key pressed with the command modifier, for key equivalents that must
// work on layouts whose keys type other characters: what the key types when that is a
// printable ASCII character, else what the key position types on the US layout.
QString commandKeyCharacter(const KeyEvent &event);

// Key position -> the character it types on the US layout: letters, digits, punctuation
// and the keypad's "+", "-", "=" and "0".
const QHash<int, QString> &keyCodeCharacters();
