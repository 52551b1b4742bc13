/*
 * Presses real key combinations through xdotool and checks, by counting calls, that the registered
 * hot keys run their actions. A fresh fixture for each test points the two actions of the shared
 * app state at its own counters and then registers the keys. Presses arrive through the event
 * loop, so expected calls are awaited with qWaitFor, while a call that must not come gets a fixed
 * wait before the count is compared.
 */
#include "history/hot_key.h"
#include "history/shortcut.h"
#include "platform/key_positions.h"
#include "x11/x11_fixture.h"

#include <QJsonDocument>
#include <X11/Xlib.h>

namespace {

using namespace CarbonModifier;

class HotKeysX11 : public X11Fixture
{
protected:
    HotKeysX11()
    {
        // The app state outlives a single test, but gtest builds a new fixture for each, so the
        // actions are replaced before registering; otherwise a press would count in a destroyed
        // fixture.
        AppState::shared().setHotKeyActions([this] { ++history; }, [this] { ++canvas; });
        AppState::shared().registerHotKeys();
    }

    int history = 0;
    int canvas = 0;
};

} // namespace

TEST_F(HotKeysX11, EachCombinationRunsItsOwnActionOnly)
{
    ASSERT_TRUE(AppState::shared().hotKey()->isRegistered());
    ASSERT_TRUE(AppState::shared().canvasHotKey()->isRegistered());
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("alt+v")}));
    EXPECT_TRUE(QTest::qWaitFor([this] { return history == 1; }, 5000));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("alt+shift+v")}));
    EXPECT_TRUE(QTest::qWaitFor([this] { return canvas == 1; }, 5000));
    // With Caps Lock on the grab still holds.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock"), QStringLiteral("alt+v"),
        QStringLiteral("Caps_Lock")}));
    // X matches a grab's modifiers exactly and counts Caps Lock among them, so to the server this
    // press was a different combination.
    EXPECT_TRUE(QTest::qWaitFor([this] { return history == 2; }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(history, 2);
    EXPECT_EQ(canvas, 1);
}

TEST_F(HotKeysX11, AHeldCombinationFiresOnce)
{
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("alt+v")}));
    // Longer than the server's auto-repeat delay, so that repeats arrive.
    QTest::qWait(1500);
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("v"), QStringLiteral("alt")}));
    EXPECT_TRUE(QTest::qWaitFor([this] { return history == 1; }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(history, 1);
    // A second press after the release must fire again, so one long hold does not leave the hot
    // key spent.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("alt+v")}));
    EXPECT_TRUE(QTest::qWaitFor([this] { return history == 2; }, 5000));
}

TEST_F(HotKeysX11, ACombinationAnotherClientHoldsIsRefusedAndRolledBack)
{
    // X refuses a grab only when another client holds it, hence a second connection.
    Display *other = XOpenDisplay(nullptr);
    ASSERT_TRUE(other);
    const Window root = DefaultRootWindow(other);
    XGrabKey(other, 45, ControlMask | Mod1Mask, root, False, GrabModeAsync, GrabModeAsync);
    // Xlib buffers requests; the sync makes the server take this grab before save() tries for the
    // same combination.
    XSync(other, False);

    EXPECT_FALSE(Shortcut::save(
        Shortcut {40, controlKey | optionKey, QStringLiteral("⌃⌥K")}, Shortcut::Slot::History));
    const auto stored = fake.memoryDefaults.dataValue(rawValue(Shortcut::Slot::History));
    ASSERT_TRUE(stored);
    // The refused save leaves the earlier shortcut stored: still 9 with Option, not 40.
    EXPECT_EQ(shortcutFromJson(QJsonDocument::fromJson(*stored).object()),
        (Shortcut {9, optionKey, QStringLiteral("⌥V")}));
    EXPECT_TRUE(AppState::shared().hotKey()->isRegistered());

    // The restored combination works, and the other client still has its own.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("alt+v")}));
    EXPECT_TRUE(QTest::qWaitFor([this] { return history == 1; }, 5000));
    XCloseDisplay(other);
}

TEST_F(HotKeysX11, SuspendedHotKeysAreFreeForOthersAndComeBack)
{
    hotKeys.setSuspended(true);
    Display *other = XOpenDisplay(nullptr);
    ASSERT_TRUE(other);
    // Taking the combination works only while this process let go of it.
    XGrabKey(other, 55, Mod1Mask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    // With the grab left in place, the press below would go to the other client and a count of 0
    // would prove nothing.
    XUngrabKey(other, 55, Mod1Mask, DefaultRootWindow(other));
    XCloseDisplay(other);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("alt+v")}));
    QTest::qWait(300);
    EXPECT_EQ(history, 0);

    hotKeys.setSuspended(false);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("alt+v")}));
    EXPECT_TRUE(QTest::qWaitFor([this] { return history == 1; }, 5000));
}

TEST_F(HotKeysX11, ALayoutSwitchMovesTheDefaultsToTheKeyThatTypesV)
{
    startKeyboardLayoutWatch();
    ASSERT_EQ(pasteKeyCode(), 9);
    ASSERT_TRUE(run(QStringLiteral("setxkbmap"),
        {QStringLiteral("-layout"), QStringLiteral("us"), QStringLiteral("-variant"),
            QStringLiteral("dvorak")}));
    // Dvorak types "v" on the period position.
    EXPECT_TRUE(QTest::qWaitFor([] { return pasteKeyCode() == 47; }, 5000));
    // Only the position follows the layout, from 9 to 47; modifier and label stay the same.
    EXPECT_EQ(Shortcut::load(Shortcut::Slot::History), (Shortcut {47, optionKey, QStringLiteral("⌥V")}));
    ASSERT_TRUE(AppState::shared().hotKey()->isRegistered());
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("alt+v")}));
    EXPECT_TRUE(QTest::qWaitFor([this] { return history == 1; }, 5000));

    // The layout belongs to the whole X server, so it is put back for the tests that follow.
    ASSERT_TRUE(run(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us")}));
    EXPECT_TRUE(QTest::qWaitFor([] { return pasteKeyCode() == 9; }, 5000));
}
