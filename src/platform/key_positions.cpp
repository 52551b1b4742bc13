/*
 * Holds one constant table that links macOS key codes, X11 key codes, Qt keys and US characters,
 * and searches it by any of the first three. A search scans from the top and the first matching
 * row wins. Results point into the table itself, so they stay valid while the program runs and
 * must not be deleted. A key without a row gives null, or 0 where a plain code is returned.
 */
#include "platform/key_positions.h"

#include <Qt>
#include <array>

namespace {

constexpr KeyPosition row(int mac, int x11, int qtKey, char16_t character = 0, bool keypad = false)
{
    return KeyPosition {mac, x11, qtKey, character, keypad};
}

// clang-format off
constexpr auto table = std::to_array<KeyPosition>({
    // Letters.
    row(0, 38, Qt::Key_A, u'a'), row(11, 56, Qt::Key_B, u'b'), row(8, 54, Qt::Key_C, u'c'),
    row(2, 40, Qt::Key_D, u'd'), row(14, 26, Qt::Key_E, u'e'), row(3, 41, Qt::Key_F, u'f'),
    row(5, 42, Qt::Key_G, u'g'), row(4, 43, Qt::Key_H, u'h'), row(34, 31, Qt::Key_I, u'i'),
    row(38, 44, Qt::Key_J, u'j'), row(40, 45, Qt::Key_K, u'k'), row(37, 46, Qt::Key_L, u'l'),
    row(46, 58, Qt::Key_M, u'm'), row(45, 57, Qt::Key_N, u'n'), row(31, 32, Qt::Key_O, u'o'),
    row(35, 33, Qt::Key_P, u'p'), row(12, 24, Qt::Key_Q, u'q'), row(15, 27, Qt::Key_R, u'r'),
    row(1, 39, Qt::Key_S, u's'), row(17, 28, Qt::Key_T, u't'), row(32, 30, Qt::Key_U, u'u'),
    row(9, 55, Qt::Key_V, u'v'), row(13, 25, Qt::Key_W, u'w'), row(7, 53, Qt::Key_X, u'x'),
    row(16, 29, Qt::Key_Y, u'y'), row(6, 52, Qt::Key_Z, u'z'),
    // Digits.
    row(29, 19, Qt::Key_0, u'0'), row(18, 10, Qt::Key_1, u'1'), row(19, 11, Qt::Key_2, u'2'),
    row(20, 12, Qt::Key_3, u'3'), row(21, 13, Qt::Key_4, u'4'), row(23, 14, Qt::Key_5, u'5'),
    row(22, 15, Qt::Key_6, u'6'), row(26, 16, Qt::Key_7, u'7'), row(28, 17, Qt::Key_8, u'8'),
    row(25, 18, Qt::Key_9, u'9'),
    // Punctuation.
    row(24, 21, Qt::Key_Equal, u'='), row(27, 20, Qt::Key_Minus, u'-'), row(30, 35, Qt::Key_BracketRight, u']'),
    row(33, 34, Qt::Key_BracketLeft, u'['), row(39, 48, Qt::Key_Apostrophe, u'\''),
    row(41, 47, Qt::Key_Semicolon, u';'), row(42, 51, Qt::Key_Backslash, u'\\'), row(43, 59, Qt::Key_Comma, u','),
    row(44, 61, Qt::Key_Slash, u'/'), row(47, 60, Qt::Key_Period, u'.'), row(50, 49, Qt::Key_QuoteLeft, u'`'),
    // Keypad keys that have a character of their own.
    row(69, 86, Qt::Key_Plus, u'+', true), row(78, 82, Qt::Key_Minus, u'-', true),
    row(81, 125, Qt::Key_Equal, u'=', true), row(82, 90, Qt::Key_0, u'0', true),
    // The rest of the keypad.
    row(65, 91, Qt::Key_Period, 0, true), row(67, 63, Qt::Key_Asterisk, 0, true),
    row(75, 106, Qt::Key_Slash, 0, true), row(76, 104, Qt::Key_Enter, 0, true), row(83, 87, Qt::Key_1, 0, true),
    row(84, 88, Qt::Key_2, 0, true), row(85, 89, Qt::Key_3, 0, true), row(86, 83, Qt::Key_4, 0, true),
    row(87, 84, Qt::Key_5, 0, true), row(88, 85, Qt::Key_6, 0, true), row(89, 79, Qt::Key_7, 0, true),
    row(91, 80, Qt::Key_8, 0, true), row(92, 81, Qt::Key_9, 0, true),
    // Editing and movement.
    row(36, 36, Qt::Key_Return), row(48, 23, Qt::Key_Tab), row(49, 65, Qt::Key_Space),
    row(51, 22, Qt::Key_Backspace), row(53, 9, Qt::Key_Escape), row(117, 119, Qt::Key_Delete),
    row(114, 118, Qt::Key_Insert), row(115, 110, Qt::Key_Home), row(119, 115, Qt::Key_End),
    row(116, 112, Qt::Key_PageUp), row(121, 117, Qt::Key_PageDown), row(123, 113, Qt::Key_Left),
    row(124, 114, Qt::Key_Right), row(125, 116, Qt::Key_Down), row(126, 111, Qt::Key_Up),
    row(10, 94, 0),
    // Function keys.
    row(122, 67, Qt::Key_F1), row(120, 68, Qt::Key_F2), row(99, 69, Qt::Key_F3), row(118, 70, Qt::Key_F4),
    row(96, 71, Qt::Key_F5), row(97, 72, Qt::Key_F6), row(98, 73, Qt::Key_F7), row(100, 74, Qt::Key_F8),
    row(101, 75, Qt::Key_F9), row(109, 76, Qt::Key_F10), row(103, 95, Qt::Key_F11), row(111, 96, Qt::Key_F12),
    row(105, 191, Qt::Key_F13), row(107, 192, Qt::Key_F14), row(113, 193, Qt::Key_F15),
    // Modifiers.
    row(59, 37, Qt::Key_Control), row(62, 105, 0), row(56, 50, Qt::Key_Shift), row(60, 62, 0),
    row(58, 64, Qt::Key_Alt), row(61, 108, Qt::Key_AltGr), row(55, 133, Qt::Key_Super_L), row(54, 134, Qt::Key_Super_R),
    row(57, 66, Qt::Key_CapsLock),
});
// clang-format on

template <typename Match> const KeyPosition *find(Match match)
{
    // The loop variable must stay a reference: the address returned is that of the table's row,
    // and a copy would be gone after the return.
    for (const KeyPosition &position : table) {
        if (match(position))
            return &position;
    }
    return nullptr;
}

} // namespace

std::span<const KeyPosition> KeyPositions::all()
{
    // The span views the constant table without copying it, so callers may keep it.
    return table;
}

// Code 0 is a real key here, the A position, so callers must test the pointer and not the code.
// The unknown code -1 matches no row and gives null.
const KeyPosition *KeyPositions::byMacKeyCode(int keyCode)
{
    return find([keyCode](const KeyPosition &p) { return p.macKeyCode == keyCode; });
}

// 0 can mean "none" because no row has X11 code 0. Mac code 9 gives 55, while -1 gives 0.
int KeyPositions::x11KeyCode(int macKeyCode)
{
    const KeyPosition *position = byMacKeyCode(macKeyCode);
    return position ? position->x11KeyCode : 0;
}

// A scan code of 0 matches no row, so an event without a native code gives null and the caller can
// fall back to the Qt key.
const KeyPosition *KeyPositions::byX11KeyCode(int keyCode)
{
    return find([keyCode](const KeyPosition &p) { return p.x11KeyCode == keyCode; });
}

// Both the key and the keypad flag must match: Key_Minus gives mac code 27 off the keypad and 78
// on it. Key_Home with the flag set gives null, because its row isn't a keypad row. Left and right
// Shift both arrive as Key_Shift, which finds the row with mac code 56.
const KeyPosition *KeyPositions::byQtKey(int key, bool keypad)
{
    // Three rows carry Qt key 0 because they can be found by position alone. Without this test,
    // key 0 off the keypad would match the first of them, mac code 10.
    if (key == 0)
        return nullptr;
    return find([key, keypad](const KeyPosition &p) { return p.qtKey == key && p.keypad == keypad; });
}
