#pragma once

#include <QtGlobal>
#include <span>

// One physical key. Stored shortcuts name keys by their macOS virtual key code, a position
// independent of the layout; X11 names the same position by its evdev key code.
struct KeyPosition
{
    int macKeyCode = -1;
    int x11KeyCode = 0;
    int qtKey = 0; // what Qt reports for this key on a US layout
    char16_t usCharacter = 0; // letters, digits, punctuation and four keypad keys; 0 otherwise
    bool keypad = false;
};

namespace KeyPositions {
std::span<const KeyPosition> all();
const KeyPosition *byMacKeyCode(int keyCode);
const KeyPosition *byX11KeyCode(int keyCode);
const KeyPosition *byQtKey(int key, bool keypad);
// The X11 key code at a mac key code's position; 0 when there is none.
int x11KeyCode(int macKeyCode);
} // namespace KeyPositions

namespace MacKeyCode {
constexpr int V = 9;
constexpr int P = 35;
constexpr int Return = 36;
constexpr int Tab = 48;
constexpr int Space = 49;
constexpr int Delete = 51;
constexpr int Escape = 53;
constexpr int Command = 55;
constexpr int Shift = 56;
constexpr int Option = 58;
constexpr int Control = 59;
constexpr int LeftArrow = 123;
constexpr int RightArrow = 124;
constexpr int DownArrow = 125;
constexpr int UpArrow = 126;
} // namespace MacKeyCode

// Modifier masks as stored shortcuts hold them. On Linux they name physical keys:
// Control is Ctrl, Option is Alt, Command is Super.
namespace CarbonModifier {
constexpr quint32 cmdKey = 0x100;
constexpr quint32 shiftKey = 0x200;
constexpr quint32 optionKey = 0x800;
constexpr quint32 controlKey = 0x1000;
constexpr quint32 all = cmdKey | shiftKey | optionKey | controlKey;
} // namespace CarbonModifier
