/*
 * Checks the table that ties a key's place on the keyboard to its macOS, X11 and Qt codes, and the
 * conversion of Qt key events that relies on such codes. The first test looks at the table itself:
 * codes must not repeat, and a few macOS codes must lead to known X11 ones. The second feeds in
 * built events and compares key code, Carbon modifiers and text.
 */
#include "platform/key_event.h"
#include "platform/key_positions.h"

#include <QKeyEvent>
#include <gtest/gtest.h>
#include <set>

TEST(KeyPositions, EveryPositionIsNamedOnceOnEachSide)
{
    std::set<int> mac;
    std::set<int> x11;
    // One Qt key may stand for a position on the main block and another on the keypad, so it is
    // the pair that must be unique.
    std::set<std::pair<int, bool>> qt;
    for (const KeyPosition &position : KeyPositions::all()) {
        EXPECT_TRUE(mac.insert(position.macKeyCode).second) << "mac " << position.macKeyCode;
        EXPECT_TRUE(x11.insert(position.x11KeyCode).second) << "x11 " << position.x11KeyCode;
        // Positions with qtKey 0 stay out of the set, or a second one would fail as a duplicate.
        if (position.qtKey != 0) {
            EXPECT_TRUE(qt.insert({position.qtKey, position.keypad}).second) << "qt " << position.qtKey;
        }
    }
    // Spot checks against the evdev keymap: V, P, Return, the arrows, Alt.
    for (const auto &[macKeyCode, x11KeyCode] :
        {std::pair {9, 55}, {35, 33}, {36, 36}, {123, 113}, {126, 111}, {58, 64}})
        EXPECT_EQ(KeyPositions::byMacKeyCode(macKeyCode)->x11KeyCode, x11KeyCode) << macKeyCode;
}

TEST(KeyEventFromQt, PositionFromTheScanCodeElseFromTheKey)
{
    struct Case
    {
        const char *what;
        QKeyEvent event;
        KeyEvent expected;
    };
    // The number after the modifiers is the native scan code, and it wins over the Qt key: V with
    // scan code 60 gives 47, not V's own 9. The shorter constructor leaves the scan code at 0, so
    // Qt::Key_P alone gives 35.
    const Case cases[] = {
        {"Alt+Shift+K on X11",
            QKeyEvent(QEvent::KeyPress, Qt::Key_K, Qt::AltModifier | Qt::ShiftModifier, 45, 0, 0),
            KeyEvent {40, CarbonModifier::optionKey | CarbonModifier::shiftKey, QStringLiteral("K")}},
        {"Ctrl+Super+K",
            QKeyEvent(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier, 45, 0, 0),
            KeyEvent {40, CarbonModifier::controlKey | CarbonModifier::cmdKey, QStringLiteral("k")}},
        {"V typed on the period position (Dvorak)",
            QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::AltModifier, 60, 0, 0),
            KeyEvent {47, CarbonModifier::optionKey, QStringLiteral("v")}},
        {"no scan code", QKeyEvent(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier),
            KeyEvent {35, CarbonModifier::controlKey, QStringLiteral("p")}},
        {"keypad plus", QKeyEvent(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier),
            KeyEvent {69, 0, QStringLiteral("+")}},
        {"F5", QKeyEvent(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier, 71, 0, 0),
            KeyEvent {96, 0, QStringLiteral("F5")}},
        {"Cyrillic ze", QKeyEvent(QEvent::KeyPress, 0x417, Qt::ControlModifier, 33, 0, 0),
            KeyEvent {35, CarbonModifier::controlKey, QStringLiteral("з")}},
        {"unknown key", QKeyEvent(QEvent::KeyPress, Qt::Key_LaunchMail, Qt::AltModifier),
            KeyEvent {-1, CarbonModifier::optionKey,
                QKeySequence(Qt::Key_LaunchMail).toString(QKeySequence::PortableText)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(keyEventFrom(c.event), c.expected) << c.what;
}
