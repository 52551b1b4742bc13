/*
 * Drives the first-run guide against a fake platform: it clicks page buttons by title, presses
 * Escape, moves the fake clock, and reads back labels, stored settings and recorded calls. The
 * fixture builds a controller through make(), whose callbacks count or record what the guide asks
 * for. Some tests use the application's own controller or a bare view in a host window instead.
 * Settings, login item and trust live in the fake, so a test can change them before or while a
 * page is open. The drawing tests also save pictures into the build folder.
 */
#include "app/app_state.h"
#include "history/history_fixtures.h"
#include "history/shortcut.h"
#include "platform/fake/fake_platform.h"
#include "platform/tray.h"
#include "settings/key_tile.h"
#include "settings/labeled_tile.h"
#include "settings/onboarding_content.h"
#include "settings/onboarding_controller.h"
#include "settings/onboarding_view.h"
#include "settings/open_at_login.h"
#include "settings/palettes.h"
#include "settings/pill_button.h"
#include "settings/updates.h"
#include "test_support.h"
#include "ui/launcher_texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// No XTEST: nothing done while the program runs turns auto paste on.
struct UnchangeableTrust : FakeAccessibilityTrust
{
    bool canChange() const override { return false; }
};

// The titles come in the order of the widget tree. Tests compare whole lists, and one clicks the
// last title as the page's main action, so the order of the buttons matters as well as their
// names.
QStringList buttonTitles(const QWidget *view)
{
    QStringList titles;
    for (const PillButton *button : view->findChildren<PillButton *>())
        titles << button->text();
    return titles;
}

// Returns the first label with that object name below the given widget. A missing label gives an
// empty string, so the comparison fails with a message and nothing dereferences null.
QString labelText(const QWidget *view, const char *name)
{
    const auto *label = view->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QString();
}

// Clicks the step's button with that title, as a user would.
void click(QWidget *view, const QString &title)
{
    for (PillButton *button : view->findChildren<PillButton *>()) {
        if (button->text() == title) {
            // The click can replace the page along with its buttons, so the function returns at
            // once and does not touch the rest of the list.
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            return;
        }
    }
    ADD_FAILURE() << "no button " << title.toStdString() << " among "
                  << buttonTitles(view).join(", ").toStdString();
}

// HOME is changed in the constructor body, after all members are built, and put back in the
// destructor. The pending login choice is shared state outside the fixture, so it is reset at both
// ends to keep one test from affecting the next.
class OnboardingTest : public ::testing::Test
{
protected:
    OnboardingTest()
        : m_previousHome(qgetenv("HOME"))
    {
        qputenv("HOME", m_home.path().toUtf8());
        PendingOpenAtLogin::reset();
        fake.fakeScreenshotSettings.locationValue = m_home.path() + QStringLiteral("/Shots");
        // The folder the fake desktop names really exists by default. Tests about a missing folder
        // set another location.
        QDir().mkpath(*fake.fakeScreenshotSettings.locationValue);
    }
    ~OnboardingTest() override
    {
        // The controller goes first, while the fake platform is still alive, since members are
        // destroyed after this body. A test that deletes the controller itself must either set the
        // pointer to null or call make() again, or it would be deleted twice here.
        delete controller;
        AppState::resetShared();
        Updates::resetShared();
        PendingOpenAtLogin::reset();
        qputenv("HOME", m_previousHome);
    }

    // Replaces the pointer without deleting the old controller, so a test that wants a second one
    // deletes the first beforehand. Turning on returns the canned turnOnResult, a trust request is
    // counted and passed to the fake, and a relaunch is recorded without taking place.
    OnboardingController &make()
    {
        controller = new OnboardingController(OnboardingServices {[this] {
                                                                      ++turnOnCalls;
                                                                      return turnOnResult;
                                                                  },
            [this] {
                ++trustRequests;
                fake.fakeAccessibility.requestTrust();
            },
            [this](OnboardingStep step) { relaunches.append(step); }});
        return *controller;
    }
    QWidget *view() const { return controller->view(); }
    // Dereferences an optional, so it may be called only while the guide has a step to show.
    OnboardingStep step() const { return *controller->shownStep(); }
    void escape() { QTest::keyClick(controller->window(), Qt::Key_Escape); }

    QTemporaryDir m_home;
    QByteArray m_previousHome;
    ScratchHistoryHome historyHome;
    FakePlatform fake;
    OnboardingController *controller = nullptr;
    // Refusal is the default: without a change here, Turn On leads to the page that says
    // screenshots are off.
    bool turnOnResult = false;
    int turnOnCalls = 0;
    int trustRequests = 0;
    QList<OnboardingStep> relaunches;
};

} // namespace

TEST_F(OnboardingTest, StepsMoveByTheirButtons)
{
    make().show(OnboardingStep::Welcome);
    EXPECT_EQ(buttonTitles(view()), QStringList {"Get Started"});
    EXPECT_EQ(labelText(view(), "title"), "Everything you copy, one key away");

    // The rows form one walk: each starts on the page where the row before it ended, so they
    // cannot be reordered or tried alone.
    const struct
    {
        QString button;
        OnboardingStep step;
        QStringList buttons;
    } moves[] = {
        {"Get Started", OnboardingStep::History, {"Back", "Continue"}},
        {"Back", OnboardingStep::Welcome, {"Get Started"}},
        {"Get Started", OnboardingStep::History, {"Back", "Continue"}},
        {"Continue", OnboardingStep::Screenshots, {"Not Now", "Turn On"}},
        {"Not Now", OnboardingStep::ScreenshotsOff, {"Try Again", "Continue"}},
        {"Try Again", OnboardingStep::Screenshots, {"Not Now", "Turn On"}},
        // Refused again: from now on the file manager is offered instead.
        {"Turn On", OnboardingStep::ScreenshotsOff, {"Open File Manager", "Continue"}},
        {"Open File Manager", OnboardingStep::ScreenshotsOff, {"Open File Manager", "Continue"}},
        {"Continue", OnboardingStep::AutoPaste, {"Skip", "Open Settings"}},
        {"Open Settings", OnboardingStep::AutoPaste, {"I Turned It On", "Open Settings Again"}},
        {"Open Settings Again", OnboardingStep::AutoPaste, {"I Turned It On", "Open Settings Again"}},
        {"I Turned It On", OnboardingStep::AutoPaste, {"I Turned It On", "Open Settings Again"}},
    };
    for (const auto &move : moves) {
        click(view(), move.button);
        EXPECT_EQ(step(), move.step) << move.button.toStdString();
        EXPECT_EQ(buttonTitles(view()), move.buttons) << move.button.toStdString();
    }
    // Only the Turn On row asks for the folder to be watched. Not Now and Try Again move between
    // the pages without asking.
    EXPECT_EQ(turnOnCalls, 1);
    EXPECT_EQ(fake.fakeWorkspace.openedUrls,
        QList<QUrl> {QUrl::fromLocalFile(m_home.path() + QStringLiteral("/Shots"))});
    EXPECT_TRUE(fake.fakeSystemSettings.opened.isEmpty());
    // One request for Open Settings and one for Open Settings Again. I Turned It On asks for a
    // relaunch into the same step instead, which the next line checks.
    EXPECT_EQ(trustRequests, 2);
    EXPECT_EQ(relaunches, QList<OnboardingStep> {OnboardingStep::AutoPaste});
    // The walk ends on the auto paste page without finishing, so the guide is not marked as done.
    EXPECT_FALSE(fake.memoryDefaults.contains(OnboardingKeys::onboardingDone));
}

// The guide names the desktop's screenshot folder only as found when it is there; a missing one
// is made by "Create Folder", and a failure says why.
TEST_F(OnboardingTest, MissingScreenshotFolderIsMadeOrTheFailureSaysWhy)
{
    QFile file(m_home.filePath(QStringLiteral("file")));
    // Creates an ordinary file, so that making a Pictures folder below it fails with "Not a
    // directory".
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QString off = QStringLiteral("New screenshots won't copy on their own. Everything else you copy "
                                       "still works. You can turn it on anytime from the tray.");
    // The three rows are a missing folder that can be made, a missing one that cannot, and an
    // existing one that refuses to be watched. An empty body means that the text of the next page
    // is not compared.
    const struct
    {
        const char *folder;
        bool turnsOn;
        QStringList buttons;
        QString caption;
        OnboardingStep after;
        QString body;
    } cases[] = {
        {"Pictures", true, {"Not Now", "Create Folder"}, "not made yet", OnboardingStep::AutoPaste, {}},
        {"file/Pictures", true, {"Not Now", "Create Folder"}, "not made yet", OnboardingStep::ScreenshotsOff,
            "Tavelko couldn't create ~/file/Pictures: Not a directory. " + off},
        {"Shots", false, {"Not Now", "Turn On"}, "found for you", OnboardingStep::ScreenshotsOff,
            "Tavelko can't open ~/Shots. " + off},
    };
    for (const auto &c : cases) {
        const QString folder = m_home.filePath(QLatin1String(c.folder));
        fake.fakeScreenshotSettings.locationValue = folder;
        turnOnResult = c.turnsOn;
        turnOnCalls = 0;
        // Null in the first round and the previous row's controller afterwards. The call to make()
        // on the next line replaces the pointer.
        delete controller;
        make().show(OnboardingStep::Screenshots);
        EXPECT_EQ(buttonTitles(view()), c.buttons) << c.folder;
        const auto *tile = view()->findChild<LabeledTile *>();
        ASSERT_TRUE(tile);
        EXPECT_EQ(labelText(tile, "title"), QFileInfo(folder).fileName()) << c.folder;
        QStringList tileTexts;
        for (const QLabel *label : tile->findChildren<QLabel *>())
            tileTexts << label->text();
        EXPECT_TRUE(tileTexts.contains(c.caption)) << c.folder;
        // The last button is the page's main action, either Create Folder or Turn On.
        click(view(), c.buttons.last());
        EXPECT_EQ(step(), c.after) << c.folder;
        if (!c.body.isEmpty()) {
            EXPECT_EQ(labelText(view(), "body").toStdString(), c.body.toStdString()) << c.folder;
        }
        // Watching is tried only once the folder exists. Pictures has just been made, giving 1;
        // file/Pictures could not be made, giving 0; Shots was there all along, giving 1 although
        // it is refused.
        EXPECT_EQ(turnOnCalls, QFileInfo(folder).isDir() ? 1 : 0) << c.folder;
    }
    EXPECT_TRUE(QFileInfo(m_home.filePath(QStringLiteral("Pictures"))).isDir());
}

TEST_F(OnboardingTest, ShowingAnotherStepLeavesOneGuideOnScreen)
{
    make().show(OnboardingStep::Screenshots);
    controller->show(OnboardingStep::History);
    // No event loop runs here, so a replaced window that was only scheduled for deletion would
    // still be showing.
    int shown = 0;
    for (const QWidget *window : QApplication::topLevelWidgets())
        shown += window->isVisible() && window->objectName() == QStringLiteral("Onboarding");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(step(), OnboardingStep::History);
}

TEST_F(OnboardingTest, SkipAndDoneFinishTheGuide)
{
    for (const bool trusted : {false, true}) {
        fake.fakeAccessibility.trusted = trusted;
        // The first pass stores the flag, so it is cleared to let the second pass prove that Done
        // stores it too.
        fake.memoryDefaults.remove(OnboardingKeys::onboardingDone);
        make().show(OnboardingStep::AutoPaste);
        // A window opened trusted shows it at once, with no tick.
        EXPECT_EQ(labelText(view(), "title"), trusted ? "Auto paste is on" : "Paste with one key");
        click(view(), trusted ? "Done" : "Skip");
        EXPECT_EQ(fake.memoryDefaults.boolValue(OnboardingKeys::onboardingDone), true);
        EXPECT_EQ(step(), OnboardingStep::Ready);
        delete controller;
        // The fixture's destructor deletes this pointer as well, so it must not keep the old
        // address.
        controller = nullptr;
    }
}

TEST_F(OnboardingTest, TurnOnFollowsTheScreenshotFolder)
{
    // Through the application's own screenshot watcher: a watched folder is stored, one that
    // cannot be watched stores nothing.
    for (const bool readable : {false, true}) {
        const QString folder = m_home.path() + QStringLiteral("/Shots");
        // The refused pass runs first, while no folder is stored yet. That is why nullopt can be
        // expected there and the path only in the second pass.
        fake.fakeFolderWatches.refused = readable ? QStringList() : QStringList {folder};
        // Uses the application's controller and not make(), because the canned callbacks would
        // bypass the watcher under test.
        OnboardingController &onboarding = AppState::shared().onboarding();
        onboarding.show(OnboardingStep::Screenshots);
        click(onboarding.view(), "Turn On");
        EXPECT_EQ(
            onboarding.shownStep(), readable ? OnboardingStep::AutoPaste : OnboardingStep::ScreenshotsOff);
        EXPECT_EQ(fake.memoryDefaults.stringValue(QStringLiteral("screenshotFolderPath")),
            readable ? std::optional<QString>(folder) : std::nullopt);
    }
}

TEST_F(OnboardingTest, FolderTileNamesTheScreenshotFolder)
{
    QDir().mkpath(m_home.path() + QStringLiteral("/Shots"));
    make().show(OnboardingStep::Screenshots);
    QStringList titles;
    // The page heading and the tiles share the object name "title", so all matches are collected
    // and searched.
    for (const QLabel *label : view()->findChildren<QLabel *>(QStringLiteral("title")))
        titles << label->text();
    EXPECT_TRUE(titles.contains("Shots")) << titles.join(", ").toStdString();
    EXPECT_TRUE(titles.contains("Clipboard"));
}

TEST_F(OnboardingTest, FinishShowsTheLastStepOnlyTheFirstTime)
{
    make().show(OnboardingStep::AutoPaste);
    click(view(), "Skip");
    ASSERT_TRUE(controller->window());
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_EQ(step(), OnboardingStep::Ready);
    EXPECT_EQ(buttonTitles(view()), QStringList {"Start Using Tavelko"});

    click(view(), "Start Using Tavelko");
    // Starting closes the window for good, since the guide was already marked as done when Skip
    // was clicked. The box was left ticked, so the program is registered to open at login.
    EXPECT_FALSE(controller->window());
    EXPECT_EQ(fake.fakeLoginItem.calls, QStringList {"register"});
}

TEST_F(OnboardingTest, EscapeBeforeTheLastStepWritesNothing)
{
    make().show(OnboardingStep::History);
    escape();
    // Escape hides the window while the controller still holds it, unlike finishing, after which
    // window() is null.
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_FALSE(fake.memoryDefaults.contains(OnboardingKeys::onboardingDone));
    EXPECT_TRUE(fake.fakeLoginItem.calls.isEmpty());
}

TEST_F(OnboardingTest, EscapeOnTheLastStepAppliesTheCheckbox)
{
    // Never touched: the box shows ticked, and Escape registers.
    make().show(OnboardingStep::Ready);
    auto *box = view()->findChild<QCheckBox *>("openAtLogin");
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isChecked());
    escape();
    EXPECT_EQ(fake.fakeLoginItem.calls, QStringList {"register"});
    EXPECT_EQ(fake.fakeLoginItem.current, LoginItem::Status::Enabled);

    // Unticked on a later window: Escape unregisters.
    controller->show(OnboardingStep::Ready);
    // The program is registered by now, so the new window opens ticked and this click unticks it.
    view()->findChild<QCheckBox *>("openAtLogin")->click();
    escape();
    // The fake's list of calls grows over the whole test, so the first entry is from the earlier
    // Escape.
    EXPECT_EQ(fake.fakeLoginItem.calls, (QStringList {"register", "unregister"}));
}

TEST_F(OnboardingTest, EachReadyWindowShowsWhatEscapeApplies)
{
    // A first run started at the last step: untick, start, and the second ready window
    // shows the box unticked, so Escape there applies what it shows.
    make().show(OnboardingStep::Ready);
    // Set after the page was opened, so the program counts as registered when the unticked box is
    // applied.
    fake.fakeLoginItem.current = LoginItem::Status::Enabled;
    view()->findChild<QCheckBox *>("openAtLogin")->click();
    click(view(), "Start Using Tavelko");
    EXPECT_EQ(fake.fakeLoginItem.calls, QStringList {"unregister"});
    // The guide was opened straight at its last step and never marked as done, so starting brings
    // up a ready page again and does not close the guide.
    ASSERT_EQ(step(), OnboardingStep::Ready);
    EXPECT_FALSE(view()->findChild<QCheckBox *>("openAtLogin")->isChecked());
    escape();
    // The list still has one entry: the box is unticked and the program is already unregistered,
    // so Escape has nothing to change.
    EXPECT_EQ(fake.fakeLoginItem.calls, QStringList {"unregister"});
    EXPECT_EQ(fake.fakeLoginItem.current, LoginItem::Status::NotRegistered);
}

TEST_F(OnboardingTest, FloatsExceptWhileTheSettingsApplicationIsInFront)
{
    make().show(OnboardingStep::Screenshots);
    // The fake keeps its states by native window, so the handle is read after show() has brought
    // the window up.
    const QWindow *window = controller->window()->windowHandle();
    EXPECT_TRUE(fake.fakeWindowStates.state(window).above);
    EXPECT_TRUE(fake.fakeWindowStates.state(window).onAllDesktops);

    RunningApplication settings;
    // The capital letter is deliberate: the name is matched without regard to case.
    settings.bundleIdentifier = QStringLiteral("Gnome-control-center");
    RunningApplication browser;
    browser.bundleIdentifier = QStringLiteral("firefox-esr");
    fake.fakeWorkspace.activateApplication(settings);
    EXPECT_FALSE(fake.fakeWindowStates.state(window).above);
    fake.fakeWorkspace.activateApplication(settings);
    EXPECT_FALSE(fake.fakeWindowStates.state(window).above);
    // Leaving the settings application for another one, or for none at all, does not raise the
    // guide again. It floats once more only when this program itself becomes active.
    fake.fakeWorkspace.activateApplication(browser);
    EXPECT_FALSE(fake.fakeWindowStates.state(window).above);
    fake.fakeWorkspace.activateApplication(std::nullopt);
    EXPECT_FALSE(fake.fakeWindowStates.state(window).above);
    controller->applicationBecameActive();
    EXPECT_TRUE(fake.fakeWindowStates.state(window).above);
}

TEST_F(OnboardingTest, SettingsApplicationsByName)
{
    for (const char *id :
        {"org.gnome.Settings", "gnome-control-center", "systemsettings", "org.kde.systemsettings",
            "xfce4-settings-manager", "cinnamon-settings", "mate-control-center", "Systemsettings"}) {
        RunningApplication app;
        app.bundleIdentifier = QString::fromLatin1(id);
        EXPECT_TRUE(OnboardingController::isSettingsApplication(app)) << id;
    }
    RunningApplication other;
    // Begins with a listed name but goes on after it, so a match on the prefix alone would wrongly
    // accept it.
    other.bundleIdentifier = QStringLiteral("org.gnome.Settings.Daemon");
    EXPECT_FALSE(OnboardingController::isSettingsApplication(other));
}

TEST_F(OnboardingTest, TrustIsPolledEverySecondOnTheAutoPasteStep)
{
    make().show(OnboardingStep::AutoPaste);
    // Ticks fall on whole seconds. After 2.5 seconds two have passed, and trust is granted then.
    // At 2.9 nothing has looked again, so the old title stays; at 3.0 the third tick finds the
    // trust and the page changes.
    fake.advance(2.5);
    fake.fakeAccessibility.trusted = true;
    fake.advance(0.4);
    EXPECT_EQ(labelText(view(), "title"), "Paste with one key");
    fake.advance(0.1);
    EXPECT_EQ(labelText(view(), "title"), "Auto paste is on");
    EXPECT_EQ(buttonTitles(view()), QStringList {"Done"});
}

TEST_F(OnboardingTest, TicksChangeNothingOnOtherSteps)
{
    make().show(OnboardingStep::Screenshots);
    fake.fakeAccessibility.trusted = true;
    // Three seconds pass with trust granted, but this step does not take it up. The auto paste
    // page therefore still opens with its untrusted text and changes one tick later.
    fake.advance(3);
    EXPECT_FALSE(controller->view()->state().autoPasteOn);
    click(view(), "Not Now");
    click(view(), "Continue");
    EXPECT_EQ(labelText(view(), "title"), "Paste with one key");
    fake.advance(1);
    EXPECT_EQ(labelText(view(), "title"), "Auto paste is on");
}

namespace {

// The page as it shows, for a person to look at.
void saveShot(QWidget *view, const QString &name)
{
    EXPECT_TRUE(view->grab().save(QStringLiteral(TAVELKO_BUILD_DIR "/onboarding_%1.png").arg(name)));
}

// The texts of the welcome picture's tiles, left to right.
QStringList welcomeKeys(QWidget *view)
{
    QStringList keys;
    for (const KeyTile *tile : view->findChildren<KeyTile *>()) {
        // Goes tile by tile, so a tile with several labels adds them in sequence: the Alt tile
        // gives "Alt" and "key", and the tile after it gives "V".
        for (const QLabel *label : tile->findChildren<QLabel *>())
            keys << label->text();
    }
    return keys;
}

} // namespace

// The welcome picture shows the shortcut the user has, its keys whole inside their tiles.
TEST_F(OnboardingTest, StoredShortcutShowsInTextsAndTheWelcomePicture)
{
    // The stored symbols and the spelled-out names differ in order: ⌃⌥⇧⌘↩ reads
    // Ctrl+Alt+Super+Shift+Return. One modifier is captioned "key" and several "keys". Four
    // modifiers break onto two lines in their tile, and a key without modifiers gets a single tile
    // and no caption.
    const struct
    {
        qint64 keyCode;
        qint64 modifiers;
        QString display;
        QString history;
        QStringList keys;
    } cases[] = {
        {9, 0x800, "⌥V", "Alt+V", {"Alt", "key", "V"}},
        {11, 0x1000 | 0x200, "⌃⇧B", "Ctrl+Shift+B", {"Ctrl+Shift", "keys", "B"}},
        {36, 0x1000 | 0x800 | 0x100 | 0x200, "⌃⌥⇧⌘↩", "Ctrl+Alt+Super+Shift+Return",
            {"Ctrl+Alt+\nSuper+Shift", "keys", "Return"}},
        {96, 0, "F5", "F5", {"F5"}},
    };
    for (const auto &c : cases) {
        const Shortcut changed {c.keyCode, c.modifiers, c.display};
        // Written to the settings before the controller is made, in the JSON form in which a
        // shortcut is stored.
        fake.memoryDefaults.setData(
            QStringLiteral("shortcutHistory"), QJsonDocument(toJson(changed)).toJson(QJsonDocument::Compact));
        make().show(OnboardingStep::History);
        EXPECT_EQ(labelText(view(), "title"), "Press " + c.history + " to see your history");
        // Only the history shortcut was changed, so the canvas keeps Alt+Shift+V in every row.
        controller->show(OnboardingStep::Ready);
        EXPECT_EQ(labelText(view(), "body"),
            "Tavelko lives in your tray. Press " + c.history
                + " for your history and Alt+Shift+V for your canvas.");
        controller->show(OnboardingStep::Welcome);
        EXPECT_EQ(welcomeKeys(view()), c.keys);
        saveShot(view(), QStringLiteral("welcome_") + c.history);
        for (const KeyTile *tile : view()->findChildren<KeyTile *>()) {
            for (const QLabel *label : tile->findChildren<QLabel *>())
                EXPECT_LE(label->sizeHint().width(), tile->width()) << label->text().toStdString();
        }
        delete controller;
        controller = nullptr;
    }
}

// The search climbs from the wanted folder to its parents. With neither Pictures nor Screenshots
// made it stops at the home folder, once both exist it returns the folder itself, and with nothing
// found on the way it ends at the root.
TEST(OnboardingContent, FolderToShowIsTheNearestThatExists)
{
    QTemporaryDir home;
    const QString shots = home.path() + QStringLiteral("/Pictures/Screenshots");
    EXPECT_EQ(OnboardingContent::folderToShow(shots), home.path());
    QDir().mkpath(shots);
    EXPECT_EQ(OnboardingContent::folderToShow(shots), shots);
    EXPECT_EQ(OnboardingContent::folderToShow(QStringLiteral("/no/such/folder")), QStringLiteral("/"));
}

TEST_F(OnboardingTest, TheAutoPasteStepNamesTheReturnKeyAsKeyHintsDo)
{
    make().show(OnboardingStep::AutoPaste);
    EXPECT_EQ(labelText(view(), "body"),
        "Sign in to an **X11** session, and Return pastes right where you are. Skip it and "
        "you paste with Ctrl+V instead.");
    QStringList keys;
    for (const KeyTile *tile : view()->findChildren<KeyTile *>()) {
        for (const QLabel *label : tile->findChildren<QLabel *>())
            keys << label->text();
    }
    // The tile carries both the symbol and the name of the key, as two labels.
    EXPECT_EQ(keys, (QStringList {"↩", "Return"}));
}

TEST(OnboardingContent, BoldRunsKeepTheirSpaces)
{
    // Spaces inside a closed bold run become non-breaking, so a button's name cannot be split at a
    // line end. Spaces between two runs stay ordinary, and a run without its closing marks is left
    // untouched.
    const QString nbsp(QChar::Nbsp);
    const struct
    {
        QString markdown;
        QString shown;
    } cases[] = {
        {"Just click **Turn On**.", "Just click **Turn" + nbsp + "On**."},
        {"click **Create Folder** to **make it**",
            "click **Create" + nbsp + "Folder** to **make" + nbsp + "it**"},
        {"Sign in to an **X11** session", "Sign in to an **X11** session"},
        {"an unclosed **run stays as it is", "an unclosed **run stays as it is"},
        {"no bold at all", "no bold at all"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OnboardingContent::withBoldRunsWhole(c.markdown), c.shown) << c.markdown.toStdString();
}

TEST(OnboardingContent, PageIndicator)
{
    // Six steps share four numbers: both screenshot pages are step 3, and the last page repeats
    // step 4 but does not show the indicator.
    const struct
    {
        OnboardingStep step;
        QString label;
        bool shown;
    } cases[] = {
        {OnboardingStep::Welcome, "Step 1 of 4", true},
        {OnboardingStep::History, "Step 2 of 4", true},
        {OnboardingStep::Screenshots, "Step 3 of 4", true},
        {OnboardingStep::ScreenshotsOff, "Step 3 of 4", true},
        {OnboardingStep::AutoPaste, "Step 4 of 4", true},
        {OnboardingStep::Ready, "Step 4 of 4", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(OnboardingContent::pageLabel(c.step), c.label);
        EXPECT_EQ(OnboardingContent::pageIndicatorShown(c.step), c.shown);
    }
}

TEST_F(OnboardingTest, ScreenshotsOfEveryStep)
{
    QDir().mkpath(m_home.path() + QStringLiteral("/Shots"));
    // Each form is a starting step plus an optional function that brings the fresh view into a
    // state its constructor does not give.
    const struct
    {
        const char *name;
        OnboardingStep step;
        std::function<void(OnboardingView &)> prepare;
    } forms[] = {
        {"welcome", OnboardingStep::Welcome, {}},
        {"history", OnboardingStep::History, {}},
        {"screenshots", OnboardingStep::Screenshots, {}},
        {"screenshotsOff", OnboardingStep::ScreenshotsOff, {}},
        {"screenshotsOff_again", OnboardingStep::ScreenshotsOff,
            [](OnboardingView &view) {
                // Going back and declining again returns to the same page as a second refusal,
                // which has different buttons from the first.
                view.perform(OnboardingAction::TryAgain);
                view.perform(OnboardingAction::NotNow);
            }},
        {"autoPaste", OnboardingStep::AutoPaste, {}},
        {"autoPaste_trusted", OnboardingStep::AutoPaste,
            [this](OnboardingView &view) {
                fake.fakeAccessibility.trusted = true;
                // Looks at the trust right away, so the picture need not wait for a tick of the
                // clock.
                view.checkPermission();
            }},
        {"ready", OnboardingStep::Ready, {}},
    };
    for (const bool dark : {false, true}) {
        const QPalette palette = screenshotPalette(dark);
        for (const auto &form : forms) {
            // The trusted form leaves this set, and the forms after it and the dark round must
            // start without it.
            fake.fakeAccessibility.trusted = false;
            // Declared before the view, so the view is destroyed first and leaves its parent. In
            // the other order the host would try to delete an object on the stack.
            QWidget host;
            host.setPalette(palette);
            OnboardingView view(
                form.step, {}, [] {}, &host);
            // Calling an empty std::function throws, and the forms that need no preparation have
            // one.
            if (form.prepare)
                form.prepare(view);
            view.resize(OnboardingView::size);
            host.resize(OnboardingView::size);
            host.show();
            QApplication::processEvents();
            for (const int scale : {1, 2}) {
                // At scale 2 the image has twice the pixels each way and a ratio of 2, so the page
                // keeps its logical size and is drawn at double density.
                QImage shot(OnboardingView::size * scale, QImage::Format_ARGB32_Premultiplied);
                shot.setDevicePixelRatio(scale);
                shot.fill(Qt::transparent);
                // Drawing the children without the window background leaves the transparent fill
                // wherever no widget paints.
                view.render(&shot, {}, {}, QWidget::DrawChildren);
                const QString path = QStringLiteral(TAVELKO_BUILD_DIR "/onboarding_%1_%2@%3x.png")
                                         .arg(QLatin1String(form.name), dark ? "dark" : "light")
                                         .arg(scale);
                EXPECT_TRUE(shot.save(path)) << path.toStdString();
            }
        }
    }
}

// The last step's "Open at login" box shows its outline in the light and the dark look alike,
// and a click where it is drawn toggles it.
TEST_F(OnboardingTest, TheOpenAtLoginBoxIsOutlinedInEitherLook)
{
    QDir().mkpath(QStringLiteral(TAVELKO_BUILD_DIR "/screenshots"));
    for (const bool dark : {false, true}) {
        QWidget host;
        host.setPalette(screenshotPalette(dark));
        OnboardingView view(
            OnboardingStep::Ready, {}, [] {}, &host);
        view.resize(OnboardingView::size);
        host.resize(OnboardingView::size);
        host.show();
        QApplication::processEvents();
        auto *box = view.findChild<QCheckBox *>("openAtLogin");
        ASSERT_TRUE(box);
        for (const bool checked : {false, true}) {
            box->setChecked(checked);
            QStyleOptionButton option;
            option.initFrom(box);
            // The style reports the indicator in the box's own coordinates, so the grabs below map
            // it to the host, while the click uses it as it is.
            const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            const QImage shot
                = host.grab(QRect(box->mapTo(&host, indicator.topLeft()), indicator.size())).toImage();
            // One pixel from the corner of the check box widget stands for the page colour behind
            // the indicator.
            const QColor behind
                = host.grab(QRect(box->mapTo(&host, QPoint(0, 0)), QSize(1, 1))).toImage().pixelColor(0, 0);
            EXPECT_GE(TestSupport::sharpestContrast(shot, behind), 3.0)
                << (dark ? "dark" : "light") << (checked ? " checked" : " unchecked");
            host.grab().save(
                QStringLiteral(TAVELKO_BUILD_DIR "/screenshots/onboarding-open-at-login-%1-%2.png")
                    .arg(dark ? "dark" : "light", checked ? "on" : "off"));
            // Clicks the centre of the drawn square, so an indicator painted away from where the
            // box takes clicks would fail. The loop sets the state afresh each round, so this
            // toggle does not carry over.
            QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
            EXPECT_EQ(box->isChecked(), !checked) << (dark ? "dark" : "light");
        }
    }
}

TEST_F(OnboardingTest, WithoutATrayTheTextsNameTheLauncherAndTheShortcuts)
{
    Tray::setAvailableForTesting(false);
    make().show(OnboardingStep::Ready);
    EXPECT_EQ(labelText(view(), "body"),
        "Tavelko runs in the background: right-click it in your app launcher for its menu. Press Alt+V for "
        "your history and Alt+Shift+V for your canvas.");
    delete controller;
    // Takes the place of the controller just deleted, so the fixture's destructor finds a valid
    // pointer.
    make().show(OnboardingStep::ScreenshotsOff);
    EXPECT_EQ(labelText(view(), "body"),
        "New screenshots won't copy on their own. Everything else you copy still works. You can turn it on "
        "anytime in Settings: right-click Tavelko in your app launcher.");
}

// A build run from its folder has no desktop entry, so no launcher menu: the texts name the
// commands instead.
TEST_F(OnboardingTest, WithoutALauncherEntryTheTextsNameTheCommands)
{
    Tray::setAvailableForTesting(false);
    // Both the tray and the launcher entry are missing here. With the entry present, as in the
    // test before, the texts point to the launcher's menu instead.
    Tray::setLauncherEntryForTesting(false);
    make().show(OnboardingStep::Ready);
    EXPECT_EQ(labelText(view(), "body"),
        "Tavelko runs in the background: the command " + LauncherTexts::command("settings")
            + " opens its settings and " + LauncherTexts::command("quit")
            + " quits it. Press Alt+V for your history and Alt+Shift+V for your canvas.");
    saveShot(view(), QStringLiteral("ready_commands"));
    delete controller;
    make().show(OnboardingStep::ScreenshotsOff);
    EXPECT_EQ(labelText(view(), "body"),
        "New screenshots won't copy on their own. Everything else you copy still works. You can turn it on "
        "anytime in Settings: run the command "
            + LauncherTexts::command("settings") + ".");
    saveShot(view(), QStringLiteral("screenshotsOff_commands"));
}

// Where the trust cannot change while the program runs (no XTEST), the step offers no settings
// to open and nothing that relaunches into the same step: only going on.
TEST_F(OnboardingTest, AutoPasteThatCannotChangeOffersOnlyGoingOn)
{
    // Static because the fixture's destructor deletes the controller after this function's locals
    // are gone, and the platform still points at this object then.
    static UnchangeableTrust trust;
    fake.accessibility = &trust;
    make().show(OnboardingStep::AutoPaste);
    EXPECT_EQ(buttonTitles(view()), QStringList {"Continue"});
    click(view(), "Continue");
    // Continue finishes the guide without a trust request or a relaunch, as neither could change
    // the outcome in this run.
    EXPECT_EQ(trustRequests, 0);
    EXPECT_TRUE(relaunches.isEmpty());
    EXPECT_EQ(fake.memoryDefaults.boolValue("onboardingDone"), true);
}

// The step names what keeps auto paste off here: the session, or on X11 the server's XTEST.
TEST(OnboardingContent, AutoPasteThatIsOffNamesWhy)
{
    const struct
    {
        bool x11Session;
        QString body;
    } cases[] = {
        {false,
            "Sign in to an **X11** session, and Return pastes right where you are. Skip it and you paste "
            "with Ctrl+V instead."},
        {true,
            "This X11 session doesn't let programs type (**XTEST**). In a session that does, Return pastes "
            "right where you are; here you paste with Ctrl+V instead."},
    };
    for (const auto &c : cases) {
        OnboardingState state;
        state.step = OnboardingStep::AutoPaste;
        // The same in both rows, so the session type alone decides which of the two explanations
        // appears.
        state.trustCanChange = false;
        state.x11Session = c.x11Session;
        EXPECT_EQ(OnboardingContent::body(state, {}), c.body);
    }
}

// A shortcut recorded while the guide is open shows on the page at once.
TEST_F(OnboardingTest, TheShownStepFollowsARecordedShortcut)
{
    AppState::shared().registerHotKeys();
    make().show(OnboardingStep::History);
    EXPECT_EQ(labelText(view(), "title"), "Press Alt+V to see your history");
    // Starts from the stored shortcut and changes just the key and its symbols. The modifiers
    // stay, so the text still begins with Alt.
    Shortcut shortcut = Shortcut::load(Shortcut::Slot::History);
    shortcut.keyCode = 38;
    shortcut.display = QStringLiteral("⌥J");
    ASSERT_TRUE(Shortcut::save(shortcut, Shortcut::Slot::History));
    // No events are processed between saving and this check, so the page has to update within the
    // call to save.
    EXPECT_EQ(labelText(view(), "title"), "Press Alt+J to see your history");
    controller->show(OnboardingStep::Welcome);
    // A second change with the welcome page open, because its key tiles must follow as well as the
    // text labels.
    shortcut.keyCode = 40;
    shortcut.display = QStringLiteral("⌥K");
    ASSERT_TRUE(Shortcut::save(shortcut, Shortcut::Slot::History));
    EXPECT_EQ(welcomeKeys(view()), (QStringList {"Alt", "key", "K"}));
}

TEST_F(OnboardingTest, TheReadyKeysShareOneSizeAndTheGreyTileStaysLight)
{
    QWidget host;
    host.setPalette(screenshotPalette(false));
    OnboardingView view(
        OnboardingStep::Ready, {}, [] {}, &host);
    view.resize(OnboardingView::size);
    host.resize(OnboardingView::size);
    host.show();
    QApplication::processEvents();

    const QList<KeyTile *> tiles = view.findChildren<KeyTile *>();
    // One tile for the history key and one for the canvas key. The indexing below depends on there
    // being exactly two.
    ASSERT_EQ(tiles.size(), 2);
    QList<int> sizes;
    for (const KeyTile *tile : tiles)
        sizes.append(tile->findChildren<QLabel *>().first()->font().pixelSize());
    EXPECT_EQ(sizes[0], sizes[1]) << "history and canvas keys";

    QImage shot(OnboardingView::size, QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::transparent);
    view.render(&shot, {}, {}, QWidget::DrawChildren);
    // Takes whichever tile is not drawn in the accent colour, so the test does not depend on their
    // order.
    const KeyTile *grey = tiles[0]->accent() ? tiles[1] : tiles[0];
    // The tile's rectangle in view coordinates. The image has the view's size at a ratio of 1, so
    // the same numbers address its pixels.
    const QRect cap(grey->mapTo(&view, QPoint(0, 0)), grey->size());
    // Inside the cap, clear of its text: the page's colour lightly tinted, no shadow beneath.
    const QColor inside = shot.pixelColor(cap.left() + 12, cap.bottom() - 12);
    // Sampled 30 pixels left of the cap and 10 above it, away from the tile and the shadow below
    // it.
    const QColor page = shot.pixelColor(cap.left() - 30, cap.top() - 10);
    // Lightness runs from 0 to 255. With a page at 245, the inside of the cap has to be 216 or
    // lighter.
    EXPECT_LT(page.lightness() - inside.lightness(), 30)
        << "inside " << inside.lightness() << ", page " << page.lightness();
    // Beneath it a soft shadow, not a grey block.
    const QColor beneath = shot.pixelColor(cap.center().x(), cap.bottom() + 8);
    // Stricter than inside the cap: with a page at 245, the spot 8 pixels below it has to be 226
    // or lighter.
    EXPECT_LT(page.lightness() - beneath.lightness(), 20)
        << "beneath " << beneath.lightness() << ", page " << page.lightness();
}
