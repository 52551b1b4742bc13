/*
 * Checks how a key press becomes a Shortcut, how shortcuts are stored as JSON under two slots,
 * History and Canvas, and how saving one changes the registered hot keys. A save is first checked
 * against the other slot, then stored and registered, and is rolled back if registration fails. A
 * slot with nothing usable stored falls back to a default that follows the key typing "v" in the
 * current layout. The tests share state through AppState and the fake platform's defaults, so most
 * of them register the hot keys before looking at what is grabbed.
 */
#include "history/hot_key.h"
#include "history/hot_key_fixture.h"
#include "history/shortcut.h"
#include "platform/defaults.h"
#include "platform/json_format.h"
#include "platform/key_event.h"
#include "platform/key_positions.h"
#include "platform/notification_center.h"

#include <QJsonDocument>

namespace {

using namespace CarbonModifier;

// The characters may be left out for keys such as arrows and Tab, whose display text comes from
// the key code.
KeyEvent press(int keyCode, quint32 modifiers, const QString &characters = QString())
{
    return KeyEvent {keyCode, modifiers, characters};
}

class ShortcutTest : public HotKeyFixture
{
protected:
    ShortcutTest()
    {
        fake.notificationCenter.addObserver(Notifications::shortcutsChanged, [this] { ++changes; });
    }

    // Writes past Shortcut::save(), so there is no conflict check, no notification and no new
    // registration. This is how malformed values get in.
    void storeRaw(Shortcut::Slot slot, const QByteArray &json)
    {
        fake.memoryDefaults.setData(rawValue(slot), json);
    }
    // Unlike Shortcut::load(), this has no fallback: an empty result means that the slot holds
    // nothing valid, which tells a stored default from an implied one.
    std::optional<Shortcut> stored(Shortcut::Slot slot) const
    {
        const auto data = fake.memoryDefaults.dataValue(rawValue(slot));
        return data ? shortcutFromJson(QJsonDocument::fromJson(*data).object()) : std::nullopt;
    }

    int changes = 0;
};

} // namespace

// An empty display marks a press that must be refused. One more modifier can turn a refusal into a
// shortcut: Control-A is refused, Control-Shift-A is not. More modifiers do not always help, as
// Option-Up passes but Control-Option-Left fails. Accepted texts list the modifiers in the fixed
// order ⌃⌥⇧⌘ and show the letter in upper case, so all four with "k" give "⌃⌥⇧⌘K".
TEST(ShortcutFromEvent, RefusalsAndDisplayTexts)
{
    struct Case
    {
        const char *what;
        KeyEvent event;
        std::optional<QString> display;
    };
    const Case cases[] = {
        {"Control-A", press(0, controlKey, "a"), std::nullopt},
        {"Control-Shift-A", press(0, controlKey | shiftKey, "A"), QStringLiteral("⌃⇧A")},
        {"Control-Option-A", press(0, controlKey | optionKey, "a"), QStringLiteral("⌃⌥A")},
        {"Control-G (not an editing key)", press(5, controlKey, "g"), QStringLiteral("⌃G")},
        {"Option-E", press(14, optionKey, "e"), std::nullopt},
        {"Option-`", press(50, optionKey, "`"), std::nullopt},
        {"Option-Shift-E", press(14, optionKey | shiftKey, "E"), QStringLiteral("⌥⇧E")},
        {"Control-Option-Shift-Command-Right", press(124, controlKey | optionKey | shiftKey | cmdKey),
            std::nullopt},
        {"Control-Option-Left", press(123, controlKey | optionKey), std::nullopt},
        {"Option-Up", press(126, optionKey), QStringLiteral("⌥↑")},
        {"Option-Escape", press(53, optionKey), std::nullopt},
        {"Command-Shift-K", press(40, cmdKey | shiftKey, "K"), std::nullopt},
        {"Shift-K", press(40, shiftKey, "K"), std::nullopt},
        {"Control-Tab", press(48, controlKey), std::nullopt},
        {"Control-Shift-Space", press(49, controlKey | shiftKey, " "), std::nullopt},
        {"Option-Space", press(49, optionKey, " "), QStringLiteral("⌥Space")},
        {"Option-Tab", press(48, optionKey), QStringLiteral("⌥⇥")},
        {"Option-Return", press(36, optionKey), QStringLiteral("⌥↩")},
        {"Control-Option-Delete", press(51, controlKey | optionKey), QStringLiteral("⌃⌥⌫")},
        {"all four on K", press(40, controlKey | optionKey | shiftKey | cmdKey, "k"),
            QStringLiteral("⌃⌥⇧⌘K")},
        {"Control-F5", press(96, controlKey, "F5"), QStringLiteral("⌃F5")},
        {"Option-Down", press(125, optionKey), QStringLiteral("⌥↓")},
        {"a key of no known position", press(-1, optionKey, "x"), std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<Shortcut> shortcut = Shortcut::fromEvent(c.event);
        // Has to be an assertion that ends the test: past it, a shortcut implies an expected
        // display, so both can be dereferenced.
        ASSERT_EQ(shortcut.has_value(), c.display.has_value()) << c.what;
        if (shortcut) {
            EXPECT_EQ(shortcut->display, *c.display) << c.what;
            EXPECT_EQ(shortcut->keyCode, c.event.keyCode) << c.what;
            EXPECT_EQ(shortcut->modifiers, c.event.modifiers) << c.what;
        }
    }
}

// Extra fields and field order do not matter, but one missing or wrongly typed field discards the
// whole value. A fractional key code such as 40.5 is refused rather than rounded to 40.
TEST_F(ShortcutTest, LoadReadsStrictJsonAndFallsBackToTheDefault)
{
    const Shortcut fallback {9, optionKey, QStringLiteral("⌥V")};
    struct Case
    {
        QByteArray json;
        Shortcut expected;
    };
    const Case cases[] = {
        {R"({"keyCode":40,"modifiers":4096,"display":"⌃K","note":1})",
            Shortcut {40, 4096, QStringLiteral("⌃K")}},
        {R"({"display":"⌥K","modifiers":2048,"keyCode":40})", Shortcut {40, 2048, QStringLiteral("⌥K")}},
        {R"({"keyCode":40,"modifiers":4096})", fallback},
        {R"({"keyCode":"40","modifiers":4096,"display":"⌃K"})", fallback},
        {R"({"keyCode":40.5,"modifiers":4096,"display":"⌃K"})", fallback},
        {R"({"keyCode":40,"modifiers":4096,"display":7})", fallback},
        {R"([40,4096,"⌃K"])", fallback},
        {"not json", fallback},
    };
    for (const Case &c : cases) {
        storeRaw(Shortcut::Slot::History, c.json);
        EXPECT_EQ(Shortcut::load(Shortcut::Slot::History), c.expected) << c.json.constData();
    }
    // A value of another type than data counts as absent too.
    fake.memoryDefaults.setString(rawValue(Shortcut::Slot::Canvas), QStringLiteral("⌥⇧V"));
    EXPECT_EQ(
        Shortcut::load(Shortcut::Slot::Canvas), (Shortcut {9, optionKey | shiftKey, QStringLiteral("⌥⇧V")}));
}

TEST_F(ShortcutTest, StoredFormAndSlotNames)
{
    // The comparison is on bytes, so it fixes the compact form and the alphabetical key order as
    // well as the values.
    EXPECT_EQ(JsonFormat::serialize(toJson(Shortcut {9, 2048, QStringLiteral("⌥V")})),
        QByteArray(R"({"display":"⌥V","keyCode":9,"modifiers":2048})"));
    EXPECT_EQ(shortcutSlotFromRawValue(QStringLiteral("shortcutHistory")), Shortcut::Slot::History);
    EXPECT_EQ(shortcutSlotFromRawValue(QStringLiteral("shortcutCanvas")), Shortcut::Slot::Canvas);
    EXPECT_EQ(shortcutSlotFromRawValue(QStringLiteral("ShortcutCanvas")), std::nullopt);
}

TEST_F(ShortcutTest, DefaultsFollowTheKeyThatTypesV)
{
    // Without this watch, a layout switch would not lead to the hot keys being registered again,
    // and the grabs checked below would stay on key 9.
    startKeyboardLayoutWatch();
    AppState::shared().registerHotKeys();
    EXPECT_EQ(Shortcut::load(Shortcut::Slot::History), (Shortcut {9, optionKey, QStringLiteral("⌥V")}));
    EXPECT_TRUE(grabbed(9, optionKey));

    // A layout on which the "." position types "v".
    fake.fakeKeyboardLayout.switchTo({{9, u'k'}, {47, u'v'}});
    EXPECT_EQ(Shortcut::load(Shortcut::Slot::History), (Shortcut {47, optionKey, QStringLiteral("⌥V")}));
    EXPECT_EQ(
        Shortcut::load(Shortcut::Slot::Canvas), (Shortcut {47, optionKey | shiftKey, QStringLiteral("⌥⇧V")}));
    // Both slots move from key 9 to key 47, and the old grab is released. Nothing was saved, so
    // the new defaults come from the layout alone.
    EXPECT_TRUE(grabbed(47, optionKey));
    EXPECT_TRUE(grabbed(47, optionKey | shiftKey));
    EXPECT_FALSE(grabbed(9, optionKey));

    // No key types "v": the ANSI position.
    fake.fakeKeyboardLayout.switchTo({{9, u'k'}});
    EXPECT_EQ(Shortcut::load(Shortcut::Slot::History).keyCode, 9);
}

TEST_F(ShortcutTest, SaveRefusesTheOtherSlotsCombination)
{
    AppState::shared().registerHotKeys();
    // Remembered so that a needless new registration would show: a refused save must leave the
    // canvas hot key as it was.
    const quint32 canvasId = AppState::shared().canvasHotKey()->id();
    // The canvas default, with another display text: still the same combination.
    EXPECT_FALSE(
        Shortcut::save(Shortcut {9, optionKey | shiftKey, QStringLiteral("other")}, Shortcut::Slot::History));
    EXPECT_FALSE(stored(Shortcut::Slot::History));
    EXPECT_EQ(AppState::shared().canvasHotKey()->id(), canvasId);
    EXPECT_EQ(changes, 0);

    // A stored canvas shortcut counts the same way.
    storeRaw(Shortcut::Slot::Canvas, R"({"keyCode":40,"modifiers":2048,"display":"⌥K"})");
    EXPECT_FALSE(Shortcut::save(Shortcut {40, optionKey, QStringLiteral("⌥K")}, Shortcut::Slot::History));

    // The same key with other modifiers is free.
    EXPECT_TRUE(Shortcut::save(
        Shortcut {40, controlKey | optionKey, QStringLiteral("⌃⌥K")}, Shortcut::Slot::History));
    EXPECT_EQ(
        stored(Shortcut::Slot::History), (Shortcut {40, controlKey | optionKey, QStringLiteral("⌃⌥K")}));
    EXPECT_TRUE(grabbed(40, controlKey | optionKey));
    EXPECT_FALSE(grabbed(9, optionKey));
    // One notification for the one save that went through; the two refused ones sent none.
    EXPECT_EQ(changes, 1);
}

TEST_F(ShortcutTest, ACombinationHeldElsewhereRollsBackToThePreviousValue)
{
    AppState::shared().registerHotKeys();
    // The combination is free as far as the other slot goes, so the save passes that check and
    // fails only when the hot key is registered.
    fake.fakeHotKeys.heldElsewhere.insert({40, optionKey});
    EXPECT_FALSE(Shortcut::save(Shortcut {40, optionKey, QStringLiteral("⌥K")}, Shortcut::Slot::History));
    // The default that was in use is now stored explicitly, and registered again.
    EXPECT_EQ(stored(Shortcut::Slot::History), (Shortcut {9, optionKey, QStringLiteral("⌥V")}));
    EXPECT_TRUE(AppState::shared().hotKey()->isRegistered());
    EXPECT_TRUE(grabbed(9, optionKey));
    // A rollback does notify, since the slot was written, whereas a save refused over the other
    // slot leaves the count at 0.
    EXPECT_EQ(changes, 1);

    // Saved once, the slot no longer follows the layout.
    startKeyboardLayoutWatch();
    // Key 47 now types "v". History stays on 9 because the rollback stored that key, while Canvas
    // has nothing stored and moves to 47.
    fake.fakeKeyboardLayout.switchTo({{47, u'v'}});
    EXPECT_EQ(Shortcut::load(Shortcut::Slot::History).keyCode, 9);
    EXPECT_EQ(Shortcut::load(Shortcut::Slot::Canvas).keyCode, 47);
}

TEST_F(ShortcutTest, HotKeyActionsRunTheWiredActions)
{
    int history = 0;
    int canvas = 0;
    AppState::shared().setHotKeyActions([&] { ++history; }, [&] { ++canvas; });
    AppState::shared().registerHotKeys();
    // One press for History and two for Canvas, so swapped actions would show up as 2 and 1.
    fake.fakeHotKeys.press(9, optionKey);
    fake.fakeHotKeys.press(9, optionKey | shiftKey);
    fake.fakeHotKeys.press(9, optionKey | shiftKey);
    EXPECT_EQ(history, 1);
    EXPECT_EQ(canvas, 2);
}
