#pragma once

#include "history/key_chord_text.h"

#include <QString>

// A control's name with the keys of its in-window shortcut: "Zoom out (Ctrl+-)".
QString withKeys(const QString &name, QKeyCombination keys);
// A menu entry's text with its keys in the shortcut column: "Copy\tCtrl+C".
QString menuEntryText(const QString &name, QKeyCombination keys);
