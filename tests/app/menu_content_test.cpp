/*
 * Checks the menu from its plain data up to the actions behind it. menuEntries() turns a MenuState
 * into a list of entries, so the first tests vary one calm state and compare titles.
 * MenuContentTest then runs a real MenuContent on services that write the fake defaults or count
 * calls. Actions leave the menu through those services, and changes made elsewhere come back
 * through the defaults and a notification. The last test covers how a title with a shortcut is
 * split into columns.
 */
#include "app/app_state.h"
#include "app/menu_content.h"
#include "history/history_fixtures.h"
#include "history/history_store.h"
#include "history/shortcut.h"
#include "platform/fake/fake_platform.h"
#include "platform/notification_center.h"
#include "settings/updates.h"

#include <gtest/gtest.h>

namespace {

using Kind = MenuEntry::Kind;

// Separators become "---", so one list comparison covers both order and grouping. Entries inside a
// submenu are left out; the submenu counts as its title alone.
QStringList titles(const QList<MenuEntry> &entries)
{
    QStringList result;
    for (const MenuEntry &entry : entries)
        result << (entry.kind == Kind::Separator ? QStringLiteral("---") : entry.title);
    return result;
}

// Looks at the top level only and gives null when no entry has the action, which the tests use to
// show that one is missing. The result points into the list passed in: with a temporary list it
// must be used within the same statement.
const MenuEntry *find(const QList<MenuEntry> &entries, MenuAction action)
{
    for (const MenuEntry &entry : entries) {
        if (entry.action == action)
            return &entry;
    }
    return nullptr;
}

// The first submenu or null; the pointer lives no longer than the list, as with find().
const MenuEntry *submenu(const QList<MenuEntry> &entries)
{
    for (const MenuEntry &entry : entries) {
        if (entry.kind == Kind::Submenu)
            return &entry;
    }
    return nullptr;
}

MenuState calmState()
{
    // Set so that no warning and no optional line shows: hot keys work, trust is given, updates
    // can be checked for. Each test then changes just what it is about.
    MenuState state;
    state.hotKeysRegistered = true;
    state.updatesOffered = true;
    state.canCheckForUpdates = true;
    state.accessibilityTrusted = true;
    state.historyShortcut = QStringLiteral("⌥V");
    state.canvasShortcut = QStringLiteral("⌥⇧V");
    return state;
}

} // namespace

TEST(MenuEntries, ItemsForEachState)
{
    // The end of the menu is the same in all cases but the one whose updater offers nothing.
    const QStringList tail = {QStringLiteral("Clear History (keeps pins)…"), QStringLiteral("---"),
        QStringLiteral("Check for Updates…"), QStringLiteral("Settings…"), QStringLiteral("Quit Tavelko")};
    const QStringList shows = {QStringLiteral("Show Clipboard History    ⌥V"),
        QStringLiteral("Show Canvas    ⌥⇧V"), QStringLiteral("---")};
    struct Case
    {
        const char *what;
        std::function<void(MenuState &)> change;
        QStringList expected;
    };
    // The update line and the shortcut warning go on top in that order, each with a separator of
    // its own. Lost trust adds "Turn On Auto Paste…", and excluded applications add one submenu,
    // however many there are.
    const Case cases[] = {
        {"calm", [](MenuState &) {},
            shows
                + QStringList {QStringLiteral("Copy Screenshots Automatically…"),
                    QStringLiteral("Pause Saving Copies")}
                + tail},
        {"update and broken shortcut",
            [](MenuState &s) {
                s.updateAvailable = true;
                s.hotKeysRegistered = false;
            },
            QStringList {QStringLiteral("Update Available · Install…"), QStringLiteral("---"),
                QStringLiteral("Shortcut Isn't Working · Choose Another…"), QStringLiteral("---")}
                + shows
                + QStringList {QStringLiteral("Copy Screenshots Automatically…"),
                    QStringLiteral("Pause Saving Copies")}
                + tail},
        {"copying from the Desktop, untrusted, paused, two excluded",
            [](MenuState &s) {
                // The title shows the last part of the path alone: "Desktop".
                s.screenshotFolder = QStringLiteral("/home/u/Desktop");
                s.accessibilityTrusted = false;
                s.paused = true;
                s.ignoredApps = {QStringLiteral("KeePassXC"), QStringLiteral("Bitwarden")};
            },
            shows
                + QStringList {QStringLiteral("✓ Copying Screenshots from Desktop"),
                    QStringLiteral("Turn On Auto Paste…"), QStringLiteral("Resume Saving Copies"),
                    QStringLiteral("Never Saving From")}
                + tail},
        {"an updater that never offers updates",
            [](MenuState &s) {
                // Just the update line goes; the separator before it stays, now in front of
                // "Settings…".
                s.updatesOffered = false;
                s.canCheckForUpdates = false;
            },
            shows
                + QStringList {QStringLiteral("Copy Screenshots Automatically…"),
                    QStringLiteral("Pause Saving Copies"), QStringLiteral("Clear History (keeps pins)…"),
                    QStringLiteral("---"), QStringLiteral("Settings…"), QStringLiteral("Quit Tavelko")}},
        {"shortcuts without display text",
            [](MenuState &s) {
                // The four spaces stay behind the title even when there is no shortcut to show.
                s.historyShortcut.clear();
                s.canvasShortcut.clear();
            },
            QStringList {QStringLiteral("Show Clipboard History    "), QStringLiteral("Show Canvas    "),
                QStringLiteral("---"), QStringLiteral("Copy Screenshots Automatically…"),
                QStringLiteral("Pause Saving Copies")}
                + tail},
    };
    for (const Case &c : cases) {
        // A new state for each case, so that changes do not add up from one to the next.
        MenuState state = calmState();
        c.change(state);
        EXPECT_EQ(titles(menuEntries(state)), c.expected) << c.what;
    }
}

TEST(MenuEntries, ActionsEnablingAndKeys)
{
    MenuState state = calmState();
    // Deliberately out of order: the submenu keeps the order of the list, so "B" comes first.
    state.ignoredApps = {QStringLiteral("B"), QStringLiteral("A")};
    // Updates are still offered here, so the entry stays in the menu but is disabled; with
    // updatesOffered false it would be gone.
    state.canCheckForUpdates = false;
    const QList<MenuEntry> entries = menuEntries(state);
    const MenuEntry *never = submenu(entries);
    ASSERT_TRUE(never);
    ASSERT_EQ(never->items.size(), 2);
    EXPECT_EQ(never->items[0].title, QStringLiteral("Save from B Again"));
    // The bare name travels in the argument, so the action does not have to take it out of the
    // title.
    EXPECT_EQ(never->items[0].argument, QStringLiteral("B"));
    EXPECT_EQ(never->items[1].action, MenuAction::SaveAgain);

    EXPECT_FALSE(find(entries, MenuAction::CheckForUpdates)->enabled);
    // Ctrl+, and Ctrl+Q act in canvas windows only: the tray menu shows no key that does
    // nothing from it (the global shortcuts in the titles work everywhere).
    for (const MenuEntry &entry : entries) {
        EXPECT_TRUE(entry.shortcut.isEmpty()) << entry.title.toStdString();
        for (const MenuEntry &inner : entry.items)
            EXPECT_TRUE(inner.shortcut.isEmpty()) << inner.title.toStdString();
    }
    // A slash at the end must not leave an empty name: the folder is still shown as "Screenshots".
    state.screenshotFolder = QStringLiteral("/home/u/Pictures/Screenshots/");
    EXPECT_EQ(find(menuEntries(state), MenuAction::TurnOffScreenshots)->title,
        QStringLiteral("✓ Copying Screenshots from Screenshots"));
}

namespace {

class MenuContentTest : public ::testing::Test
{
protected:
    // Both shared objects go while the scratch folder and the fake platform still exist, since
    // members are destroyed after this body.
    ~MenuContentTest() override
    {
        AppState::resetShared();
        Updates::resetShared();
    }

    // The callbacks hold on to the fixture. Each menu is a local of its test body and so is gone
    // before the fixture is.
    MenuContent::Services services()
    {
        MenuContent::Services s;
        // Stores the value first and then posts the notice, so that whoever reads the defaults on
        // the notice finds the new value.
        s.setPaused = [this](bool paused) {
            fake.memoryDefaults.setBool(QStringLiteral("recordingPaused"), paused);
            fake.notificationCenter.post(Notifications::monitorSettingsChanged);
        };
        // The list comes by value, so sorting leaves the caller's own list alone. No notice is
        // posted here, unlike in setPaused.
        s.setIgnoredApps = [this](QStringList names) {
            names.sort();
            fake.memoryDefaults.setStringList(QStringLiteral("ignoredApps"), names);
        };
        s.showHUD = [this](const HUDMessage &message) { huds << message; };
        s.stopScreenshots = [this] { ++stops; };
        s.clearHistory = [this] { ++clears; };
        return s;
    }

    ScratchHistoryHome home;
    FakePlatform fake;
    QList<HUDMessage> huds;
    int stops = 0;
    int clears = 0;
};

} // namespace

TEST_F(MenuContentTest, PausingAndSettingsChangedElsewhere)
{
    MenuContent menu(services());
    menu.togglePaused();
    EXPECT_TRUE(menu.paused());
    // Comparing the whole list also shows that one toggle brings up exactly one message.
    EXPECT_EQ(huds,
        QList<HUDMessage>({{QStringLiteral("pause.circle.fill"), QStringLiteral("Copies Paused"),
            QStringLiteral("New copies won't be saved until you resume.")}}));
    EXPECT_EQ(find(menu.entries(), MenuAction::TogglePaused)->title, QStringLiteral("Resume Saving Copies"));
    menu.togglePaused();
    EXPECT_EQ(huds.last().title, QStringLiteral("Saving Copies"));

    // Paused from the settings window: the menu follows through the notification.
    fake.memoryDefaults.setBool(QStringLiteral("recordingPaused"), true);
    // Both values are written before the single notice, so the menu has to take up both of them
    // from it.
    fake.memoryDefaults.setStringList(QStringLiteral("ignoredApps"), {QStringLiteral("X")});
    fake.notificationCenter.post(Notifications::monitorSettingsChanged);
    EXPECT_TRUE(menu.paused());
    EXPECT_EQ(menu.ignoredApps(), QStringList {QStringLiteral("X")});
}

TEST_F(MenuContentTest, SaveAgainRemovesEveryCopyOfTheName)
{
    // Stored before the menu is built, unsorted and with "B" twice. The first submenu entry stands
    // for "B", and performing it must leave ["A"], not ["A", "B"].
    fake.memoryDefaults.setStringList(
        QStringLiteral("ignoredApps"), {QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("B")});
    MenuContent menu(services());
    ASSERT_TRUE(submenu(menu.entries()));
    // The list from entries() is a temporary that lives to the end of this statement, long enough
    // for the entry inside it to be performed.
    menu.perform(submenu(menu.entries())->items.first());
    EXPECT_EQ(menu.ignoredApps(), QStringList {QStringLiteral("A")});
    menu.saveAgain(QStringLiteral("A"));
    EXPECT_TRUE(menu.ignoredApps().isEmpty());
    // With the last name gone the submenu disappears instead of staying empty.
    EXPECT_FALSE(submenu(menu.entries()));
}

TEST_F(MenuContentTest, TurningScreenshotsOffForgetsTheFolder)
{
    fake.memoryDefaults.setString(QStringLiteral("screenshotFolderPath"), QStringLiteral("/home/u/Desktop"));
    fake.memoryDefaults.setBool(QStringLiteral("screenshotFolderBookmark"), true);
    MenuContent menu(services());
    menu.turnOffScreenshots();
    EXPECT_EQ(stops, 1);
    // The keys must be gone altogether; contains() would still find one that was set to an empty
    // or false value.
    EXPECT_FALSE(fake.memoryDefaults.contains(QStringLiteral("screenshotFolderPath")));
    EXPECT_FALSE(fake.memoryDefaults.contains(QStringLiteral("screenshotFolderBookmark")));
}

TEST_F(MenuContentTest, ClearHistoryOnlyAfterConfirmation)
{
    MenuContent menu(services());
    // The answer is the index of the button pressed: 0 is "Clear" and 1 is "Cancel", in the order
    // of the buttons checked below.
    fake.fakeAlerts.answer = 1;
    menu.confirmClearHistory();
    EXPECT_EQ(clears, 0);
    fake.fakeAlerts.answer = 0;
    menu.confirmClearHistory();
    EXPECT_EQ(clears, 1);
    ASSERT_EQ(fake.fakeAlerts.shown.size(), 2);
    EXPECT_EQ(fake.fakeAlerts.shown.first(), clearHistoryAlert());
    EXPECT_EQ(fake.fakeAlerts.shown.first().buttons,
        QStringList({QStringLiteral("Clear"), QStringLiteral("Cancel")}));
    EXPECT_TRUE(fake.fakeAlerts.shown.first().firstButtonDestructive);
    // The application is brought to the front for each alert, including the one that was
    // cancelled.
    EXPECT_EQ(fake.fakeWorkspace.activateCount, 2);
}

TEST_F(MenuContentTest, StateReadsHotKeysTrustAndUpdates)
{
    MenuContent menu(services());
    // No hot keys registered yet: the warning shows.
    EXPECT_FALSE(menu.state().hotKeysRegistered);
    AppState::shared().registerHotKeys();
    EXPECT_TRUE(menu.state().hotKeysRegistered);
    // Only the canvas shortcut refused: still the warning.
    const Shortcut canvas = Shortcut::load(Shortcut::Slot::Canvas);
    // Marks the canvas shortcut's own key and modifiers as taken by another program. It shows only
    // after registering again, since the menu reports how the last registration went.
    fake.fakeHotKeys.heldElsewhere = {{quint32(canvas.keyCode), quint32(canvas.modifiers)}};
    AppState::shared().registerHotKeys();
    EXPECT_FALSE(menu.state().hotKeysRegistered);

    fake.fakeAccessibility.trusted = true;
    // Trust is read afresh whenever the entries are asked for: flipping the fake's flag is enough,
    // with no notice in between.
    EXPECT_FALSE(find(menu.entries(), MenuAction::TurnOnAutoPaste));
    fake.fakeAccessibility.trusted = false;
    menu.perform(*find(menu.entries(), MenuAction::TurnOnAutoPaste));
    // The action asks for trust once; it does not grant it.
    EXPECT_EQ(fake.fakeAccessibility.requestCount, 1);
}

TEST_F(MenuContentTest, CheckForUpdatesOnlyWhereTheUpdaterOffersUpdates)
{
    MenuContent menu(services());
    // The updater tells whether it can check through the main queue.
    Updates::shared();
    fake.settle();
    // Kept in a local because the pointer found in it is used over several statements.
    const QList<MenuEntry> entries = menu.entries();
    const MenuEntry *check = find(entries, MenuAction::CheckForUpdates);
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->enabled);
    // The list above is a snapshot, so the menu is asked for its entries again to see the change.
    fake.fakeUpdater.offers = false;
    EXPECT_FALSE(find(menu.entries(), MenuAction::CheckForUpdates));
}

TEST(MenuContentRows, AGlobalShortcutMovesToTheKeyColumn)
{
    // The run of four spaces marks where the shortcut starts and becomes one tab. With no shortcut
    // behind it the tab still stands at the end, and a title that has single spaces alone stays as
    // it is.
    const QList<std::pair<QString, QString>> cases {
        {"Show Clipboard History    Alt+V", "Show Clipboard History\tAlt+V"},
        {"Show Canvas    ", "Show Canvas\t"},
        {"Clear History (keeps pins)…", "Clear History (keeps pins)…"},
    };
    for (const auto &[title, shown] : cases)
        EXPECT_EQ(rowText(title), shown) << title.toStdString();
}
