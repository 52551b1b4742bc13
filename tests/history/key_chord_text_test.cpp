/*
 * Checks how key chords are written as text, comparing tables of chords with the strings expected
 * for them. The input comes in three forms: modifiers with a key position code, a Qt key
 * combination, and a Shortcut holding a code, modifiers and a stored display. The first two tests
 * take these forms apart; the last sends one table through all three, recording its shortcuts from
 * a made-up key press, so that a name changed in one form alone shows. The tests share no state.
 */
#include "history/key_chord_text.h"
#include "history/shortcut.h"
#include "platform/key_event.h"
#include "platform/key_positions.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace CarbonModifier;

namespace {

struct PositionCase
{
    const char *name;
    Qt::KeyboardModifiers modifiers;
    // The key's position, not the character it types: the tables expect 1 to read S, 9 to read V
    // and 24 to read =.
    int macKeyCode;
    QString text;
};

struct ShortcutCase
{
    const char *name;
    Shortcut shortcut;
    QString text;
};

} // namespace

TEST(KeyChordTextTest, NamesKeyPositionsAsLinuxKeyboardsDo)
{
    // The text has one fixed order, Ctrl, Alt, Super, Shift, however the flags are combined: Shift
    // | Meta with code 1 gives Super+Shift+S. The code called Delete reads Backspace; the position
    // that reads Delete is 117, in the last test.
    const PositionCase cases[] = {
        {"pin in the panel", Qt::ControlModifier, MacKeyCode::P, QStringLiteral("Ctrl+P")},
        {"a lone key", {}, MacKeyCode::Return, QStringLiteral("Return")},
        {"save a pin", Qt::ControlModifier, MacKeyCode::Return, QStringLiteral("Ctrl+Return")},
        {"modifier order", Qt::ShiftModifier | Qt::MetaModifier, 1, QStringLiteral("Super+Shift+S")},
        {"every modifier", Qt::ShiftModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ControlModifier, 9,
            QStringLiteral("Ctrl+Alt+Super+Shift+V")},
        {"escape", {}, MacKeyCode::Escape, QStringLiteral("Esc")},
        {"arrow", Qt::AltModifier, MacKeyCode::UpArrow, QStringLiteral("Alt+Up")},
        {"backspace", Qt::ControlModifier, MacKeyCode::Delete, QStringLiteral("Ctrl+Backspace")},
        {"punctuation", Qt::ControlModifier, 24, QStringLiteral("Ctrl+=")},
    };
    for (const PositionCase &c : cases)
        EXPECT_EQ(keyChordText(c.modifiers, c.macKeyCode), c.text) << c.name;
    // A code that is no position gives no name. QString compares null and empty as equal, so
    // either would pass.
    EXPECT_EQ(keyPositionName(-1), QString());
    // In-window shortcuts named by Qt's keys.
    EXPECT_EQ(keyChordText(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QStringLiteral("Ctrl+Shift+Z"));
    EXPECT_EQ(keyChordText(Qt::CTRL | Qt::Key_Minus), QStringLiteral("Ctrl+-"));
    EXPECT_EQ(keyChordText(Qt::CTRL | Qt::ALT | Qt::Key_N), QStringLiteral("Ctrl+Alt+N"));
}

TEST(KeyChordTextTest, StoredShortcutsReadByThePhysicalKeys)
{
    // A key found in the display wins over the code: 47 with ⌥V reads Alt+V. Where the display
    // holds no key the code decides, so 35 with control reads Ctrl+P.
    const ShortcutCase cases[] = {
        {"history default", Shortcut {9, optionKey, QStringLiteral("⌥V")}, QStringLiteral("Alt+V")},
        {"canvas default", Shortcut {9, optionKey | shiftKey, QStringLiteral("⌥⇧V")},
            QStringLiteral("Alt+Shift+V")},
        // The display names what the key typed when recorded, on whatever layout.
        {"key from the display", Shortcut {47, optionKey, QStringLiteral("⌥V")}, QStringLiteral("Alt+V")},
        {"command is super", Shortcut {1, cmdKey | shiftKey, QStringLiteral("⌘⇧S")},
            QStringLiteral("Super+Shift+S")},
        {"control and option", Shortcut {40, controlKey | optionKey, QStringLiteral("⌃⌥K")},
            QStringLiteral("Ctrl+Alt+K")},
        {"glyph key", Shortcut {36, optionKey, QStringLiteral("⌥↩")}, QStringLiteral("Alt+Return")},
        {"named key", Shortcut {49, optionKey, QStringLiteral("⌥Space")}, QStringLiteral("Alt+Space")},
        {"no key in the display", Shortcut {35, controlKey, QString()}, QStringLiteral("Ctrl+P")},
    };
    for (const ShortcutCase &c : cases)
        EXPECT_EQ(c.shortcut.text(), c.text) << c.name;
}

// Every path that writes a key names it alike: Qt's keys, key positions, a recorded shortcut
// (whose stored display keeps what the platform reported), and a menu's keys column.
TEST(KeyChordTextTest, EveryPathNamesAKeyTheSameWay)
{
    const struct
    {
        Qt::Key key;
        int macKeyCode;
        const char *name;
    } cases[] = {
        {Qt::Key_PageDown, 121, "Page Down"},
        {Qt::Key_PageUp, 116, "Page Up"},
        {Qt::Key_Delete, 117, "Delete"},
        {Qt::Key_Home, 115, "Home"},
        {Qt::Key_End, 119, "End"},
        {Qt::Key_F5, 96, "F5"},
        {Qt::Key_Escape, MacKeyCode::Escape, "Esc"},
        {Qt::Key_Backspace, MacKeyCode::Delete, "Backspace"},
        {Qt::Key_Return, MacKeyCode::Return, "Return"},
        {Qt::Key_V, MacKeyCode::V, "V"},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(keyName(c.key), name) << c.name;
        EXPECT_EQ(keyChordText(Qt::CTRL | c.key), QStringLiteral("Ctrl+") + name) << c.name;
        EXPECT_EQ(keyPositionName(c.macKeyCode), name) << c.name;
        // Recorded as the recorder records it, from the key event; Esc ends recording.
        if (c.key == Qt::Key_Escape)
            continue;
        // This constructor takes no native codes, so the press can't tell its position; the row's
        // code is put into the converted event by hand before recording.
        const QKeyEvent press(QEvent::KeyPress, c.key, Qt::AltModifier);
        KeyEvent event = keyEventFrom(press);
        event.keyCode = c.macKeyCode;
        const std::optional<Shortcut> recorded = Shortcut::fromEvent(event);
        // The optional is dereferenced below, so an empty one must end the test here rather than
        // only be reported.
        ASSERT_TRUE(recorded) << c.name;
        EXPECT_EQ(recorded->text(), QStringLiteral("Alt+") + name)
            << c.name << " stored as " << recorded->display.toStdString();
    }
    // Stored display texts of another platform's glyphs.
    EXPECT_EQ((Shortcut {121, optionKey, QStringLiteral("⌥⇟")}).text(), QStringLiteral("Alt+Page Down"));
    EXPECT_EQ((Shortcut {121, optionKey, QStringLiteral("⌥PGDOWN")}).text(), QStringLiteral("Alt+Page Down"));
}
