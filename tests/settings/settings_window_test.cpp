/*
 * Operates the real settings window with simulated clicks and keys, and checks what reaches the
 * in-memory defaults, the notifications and the platform fakes. Most controls are covered by a
 * table of rows, each run in a fixture of its own as arrange, operate, effect; separate tests
 * cover texts, layout and pictures. The window belongs to the shared AppState, so whatever is read
 * while it is built has to be set before its first use, or AppState has to be reset. The fixture's
 * lookups switch tabs as they go, and visibility checks depend on that.
 */
#include "app/app_config.h"
#include "app/app_state.h"
#include "history/clipboard_monitor.h"
#include "history/history_store.h"
#include "history/hot_key_fixture.h"
#include "history/screenshot_watcher.h"
#include "platform/key_positions.h"
#include "platform/notification_center.h"
#include "platform/tray.h"
#include "settings/app_icon.h"
#include "settings/app_version.h"
#include "settings/palettes.h"
#include "settings/settings_window.h"
#include "settings/updates.h"
#include "ui/launcher_texts.h"
#include "ui/overlays.h"
#include "ui/setup_card_view.h"
#include "ui/shortcut_recorder.h"
#include "ui/shortcut_recorder_model.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// No XTEST: nothing done while the program runs turns auto paste on.
struct UnchangeableTrust : FakeAccessibilityTrust
{
    bool canChange() const override { return false; }
};

// Gives each test a home folder of its own and helpers that find and operate controls as a person
// would. The helpers are public because the table's lambdas are not members and reach them through
// a reference.
class SettingsWindowTest : public HotKeyFixture
{
public:
    using HotKeyFixture::fake;

    SettingsWindowTest()
        : m_previousHome(qgetenv("HOME"))
    {
        // HOME changes before a test touches AppState, so paths derived from it fall inside the
        // temporary folder, which is removed with the fixture.
        qputenv("HOME", m_home.path().toUtf8());
        // The HUD panel can be left over from an earlier test. Hiding it makes hudShown() report
        // only what this test brings up.
        if (QWidget *hud = currentHUDPanel())
            hud->hide();
        fake.notificationCenter.addObserver(
            Notifications::monitorSettingsChanged, [this] { ++monitorPosts; });
    }
    // The shared objects go first, while HOME still names the temporary folder. The base class,
    // which holds the fakes, is destroyed after this body, so the fakes are still there during
    // both resets.
    ~SettingsWindowTest() override
    {
        AppState::resetShared();
        Updates::resetShared();
        qputenv("HOME", m_previousHome);
    }

    static bool hudShown() { return currentHUDPanel() && currentHUDPanel()->isVisible(); }
    static bool setupCardShown()
    {
        // The card is in a top-level window of its own, not inside the settings window, so every
        // visible top-level widget is searched for one.
        for (const QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->findChild<SetupCardView *>())
                return true;
        }
        return false;
    }

    // Repeated calls return the same window until AppState is reset. A pointer to one of its
    // widgets must not be kept across a reset.
    SettingsWindow &window()
    {
        SettingsWindow &window = AppState::shared().settingsWindow();
        window.show();
        return window;
    }
    // The tab, shown.
    QWidget *tab(const char *name)
    {
        // Pages are found by object name, not by the title on the tab.
        QWidget *page = window().findChild<QWidget *>(QLatin1String(name));
        window().tabs()->setCurrentWidget(page);
        // Lets the page change and its layout take effect, so that positions and visibility are
        // current before a click or a check.
        QApplication::processEvents();
        return page;
    }
    // Finds the first widget of the type with exactly this text. Looking it up also brings its tab
    // to the front. Hidden widgets are found too, so a test can require that a button exists and
    // yet is not shown. When nothing matches, the test is marked failed and the null result is
    // left to click() and shown(), which both accept it.
    template <typename T> T *control(const char *tabName, const QString &text)
    {
        for (T *widget : tab(tabName)->findChildren<T *>()) {
            if (widget->text() == text)
                return widget;
        }
        ADD_FAILURE() << "no control " << text.toStdString();
        return nullptr;
    }
    // A page that is not current counts as hidden, so the widget's tab has to be in front. Calls
    // such as shown(control(...)) manage this because the argument is evaluated first and switches
    // the tab. Null gives false, so a negative check also passes when the widget does not exist.
    bool shown(const QWidget *widget) { return widget && widget->isVisibleTo(&window()); }
    void click(QAbstractButton *button)
    {
        ASSERT_TRUE(button);
        // Only visibility is required. A disabled button still gets the mouse events and ignores
        // them, which the row for unavailable updates relies on. These assertions leave this
        // helper only; the calling test goes on.
        ASSERT_TRUE(button->isVisibleTo(button->window())) << button->text().toStdString();
        // A check box takes clicks on its box and text, at its left.
        const QPoint where
            = qobject_cast<QCheckBox *>(button) ? QPoint(8, button->height() / 2) : button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, {}, where);
    }
    void click(const char *tabName, const QString &text) { click(control<QAbstractButton>(tabName, text)); }
    // Takes the first combo box on the page, so a second one placed before it would be picked
    // instead.
    QComboBox *limitPicker() { return tab("Clipboard")->findChild<QComboBox *>(); }
    // Records a shortcut with the recorder of the slot, as a person does: a click, then keys.
    void record(Shortcut::Slot slot, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        for (ShortcutRecorder *recorder : tab("Shortcuts")->findChildren<ShortcutRecorder *>()) {
            if (recorder->model().slot() != slot)
                continue;
            auto *button = recorder->findChild<QPushButton *>();
            click(button);
            // Keys sent before recording has started would be an ordinary key press on the button,
            // so the click must have worked first.
            ASSERT_TRUE(recorder->model().isRecording());
            // The keys go to the button inside the recorder, the same widget that was clicked.
            QTest::keyClick(button, key, modifiers);
            return;
        }
        ADD_FAILURE() << "no recorder";
    }
    void addHistory()
    {
        HistoryStore &store = AppState::shared().store();
        store.addText(QStringLiteral("kept"), std::nullopt);
        // The pin is set before the second text is added. At this point the first item is "kept";
        // afterwards the newest item, "gone", comes first and would be pinned instead.
        store.togglePin(store.items().first().id);
        store.addText(QStringLiteral("gone"), std::nullopt);
    }
    QStringList historyTexts() const
    {
        QStringList texts;
        // An item without text, such as a picture, gives an empty string, so the list keeps one
        // entry per history item.
        for (const ClipItem &item : AppState::shared().store().items())
            texts << item.text.value_or(QString());
        return texts;
    }

    QTemporaryDir m_home;
    QByteArray m_previousHome;
    // Counts the posts since the fixture was built, including any that a row's arrange step makes.
    int monitorPosts = 0;
};

// One row per way of operating a control: what is there before, what a person does with
// QTest, and what that must change in the defaults, the notifications and the fakes.
struct ControlCase
{
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores only.
    const char *name;
    // May be empty. It normally runs before the window exists, so defaults set here are what the
    // controls show when they are built; a row that needs an open window opens a tab itself.
    std::function<void(SettingsWindowTest &)> arrange;
    std::function<void(SettingsWindowTest &)> operate;
    std::function<void(SettingsWindowTest &)> effect;
};

using T = SettingsWindowTest;
// Compared with what the program hands to the system settings layer. The fake only records the
// address, so nothing is opened.
const QUrl loginItemsPane(
    QStringLiteral("x-apple.systempreferences:com.apple.LoginItems-Settings.extension"));
// The About row appends "support/" and the like directly, with no slash added between.
const QString makerSite = AppConfig::makerSite;

// Whether the updater can check now reaches the button through the main queue.
void checkForUpdates(T &t)
{
    // Opening the tab comes first because it creates the button; settling then runs the queued
    // update of its enabled state, and only after that is the click made.
    t.tab("General");
    t.fake.settle();
    t.click("General", "Check for Updates…");
}

const ControlCase controlCases[] = {
    // Clipboard
    {"LimitPickerChoosesAnother", {},
        [](T &t) {
            // With nothing stored the picker shows 200. One Down key moves to the next entry, 500,
            // and the choice is stored at once.
            EXPECT_EQ(t.limitPicker()->currentText(), "200");
            QTest::keyClick(t.limitPicker(), Qt::Key_Down);
        },
        [](T &t) {
            EXPECT_EQ(t.fake.memoryDefaults.intValue("historyLimit"), 500);
            EXPECT_EQ(t.limitPicker()->currentText(), "500");
        }},
    {"LimitPickerShowsNoneOfTheFourForAnotherValue",
        [](T &t) { t.fake.memoryDefaults.setInt("historyLimit", 75); },
        [](T &t) {
            // 75 is not among the choices, so nothing is selected. From index -1, Down goes to
            // index 0, which is 50, and that replaces the stored 75.
            EXPECT_EQ(t.limitPicker()->currentIndex(), -1);
            QTest::keyClick(t.limitPicker(), Qt::Key_Down);
        },
        [](T &t) { EXPECT_EQ(t.fake.memoryDefaults.intValue("historyLimit"), 50); }},
    {"StartFreshAfterSleepTurnsOff", {},
        [](T &t) {
            // No setting has been stored here, so this checks that the box is on by default.
            EXPECT_TRUE(t.control<QCheckBox>("Clipboard", "Start fresh after a night's sleep")->isChecked());
            t.click("Clipboard", "Start fresh after a night's sleep");
        },
        [](T &t) { EXPECT_EQ(t.fake.memoryDefaults.boolValue("clearAfterSleep"), false); }},
    {"PauseSavingCopies", {}, [](T &t) { t.click("Clipboard", "Pause saving copies"); },
        [](T &t) {
            EXPECT_EQ(t.fake.memoryDefaults.boolValue("recordingPaused"), true);
            // Exactly one post: a second would mean that updating the box had run the pause again.
            // The HUD message appears because the change came from a click.
            EXPECT_EQ(t.monitorPosts, 1);
            EXPECT_TRUE(t.hudShown());
        }},
    {"ResumeSavingCopies", [](T &t) { t.fake.memoryDefaults.setBool("recordingPaused", true); },
        [](T &t) {
            EXPECT_TRUE(t.control<QCheckBox>("Clipboard", "Pause saving copies")->isChecked());
            t.click("Clipboard", "Pause saving copies");
        },
        [](T &t) {
            EXPECT_EQ(t.fake.memoryDefaults.boolValue("recordingPaused"), false);
            EXPECT_EQ(t.monitorPosts, 1);
            EXPECT_TRUE(t.hudShown());
        }},
    // Not a click on the box: the tray menu pauses while the tab is open.
    {"PauseFromTheMenuMovesTheBoxOnly", [](T &t) { t.tab("Clipboard"); },
        [](T &) { ClipboardMonitor::setPaused(true); },
        [](T &t) {
            // The open tab hears of the pause through the notification. Setting the box must not
            // count as a click, which would show the HUD and could post a second time.
            EXPECT_TRUE(t.control<QCheckBox>("Clipboard", "Pause saving copies")->isChecked());
            EXPECT_EQ(t.monitorPosts, 1);
            EXPECT_FALSE(t.hudShown());
        }},
    {"SaveAgainRemovesEveryCopyOfTheName",
        [](T &t) {
            // The name is stored twice. One click on its button must take out both, leaving Notes
            // alone.
            t.fake.memoryDefaults.setStringList("ignoredApps", {"Vault", "Notes", "Vault"});
            t.fake.notificationCenter.post(Notifications::monitorSettingsChanged);
        },
        [](T &t) { t.click(t.tab("Clipboard")->findChild<QPushButton *>("Vault")); },
        [](T &t) {
            EXPECT_EQ(t.fake.memoryDefaults.stringListValue("ignoredApps"), QStringList {"Notes"});
            // The hint belongs to an empty list only, and Notes is still there. The label must be
            // absent, not just hidden, since findChild also finds hidden widgets.
            EXPECT_FALSE(t.tab("Clipboard")->findChild<QLabel *>("noIgnoredApps"));
        }},
    {"SaveAgainOnTheLastNameShowsTheHint",
        [](T &t) { t.fake.memoryDefaults.setStringList("ignoredApps", {"Notes"}); },
        [](T &t) { t.click(t.tab("Clipboard")->findChild<QPushButton *>("Notes")); },
        [](T &t) {
            EXPECT_EQ(t.fake.memoryDefaults.stringListValue("ignoredApps"), QStringList {});
            EXPECT_TRUE(t.tab("Clipboard")->findChild<QLabel *>("noIgnoredApps"));
        }},
    {"ClearHistoryCancelled",
        [](T &t) {
            t.addHistory();
            // In this and the later alerts, 1 stands for the button that cancels and 0 for the one
            // that goes ahead. It is set beforehand because the fake answers as soon as the click
            // asks.
            t.fake.fakeAlerts.answer = 1;
        },
        [](T &t) { t.click("Clipboard", "Clear History…"); },
        [](T &t) {
            EXPECT_EQ(t.fake.fakeAlerts.shown.last().messageText, "Clear your clipboard history?");
            // Both texts remain, the newest first, so the pin does not move an item to the top of
            // the list.
            EXPECT_EQ(t.historyTexts(), (QStringList {"gone", "kept"}));
        }},
    {"ClearHistoryKeepsPins",
        [](T &t) {
            t.addHistory();
            t.fake.fakeAlerts.answer = 0;
        },
        [](T &t) { t.click("Clipboard", "Clear History…"); },
        [](T &t) { EXPECT_EQ(t.historyTexts(), QStringList {"kept"}); }},
    // Screenshots
    {"ScreenshotsTurnOnOffersTheCard", {}, [](T &t) { t.click("Screenshots", "Turn On…"); },
        [](T &t) {
            // The button only offers the card. No folder is stored until the person accepts there.
            EXPECT_TRUE(t.setupCardShown());
            EXPECT_FALSE(t.fake.memoryDefaults.contains("screenshotFolderPath"));
        }},
    {"ScreenshotsTurnOff",
        [](T &t) {
            const QString folder = t.m_home.path() + QStringLiteral("/Shots");
            QDir().mkpath(folder);
            // The folder has to exist and be the reported screenshot location before turnOn() is
            // called, as its success is asserted below.
            t.fake.fakeScreenshotSettings.locationValue = folder;
            t.tab("Screenshots");
            ASSERT_TRUE(AppState::shared().screenshots().turnOn());
            // Stored by hand so that there is something to remove: turning off must clear this key
            // as well as the folder path.
            t.fake.memoryDefaults.setData("screenshotFolderBookmark", "x");
            // The fixture's HOME is the temporary folder, so the path inside it is shortened to
            // "~/Shots".
            EXPECT_EQ(t.tab("Screenshots")->findChild<QLabel *>("watching")->text(), "~/Shots");
        },
        [](T &t) { t.click("Screenshots", "Turn Off"); },
        [](T &t) {
            EXPECT_FALSE(t.fake.memoryDefaults.contains("screenshotFolderPath"));
            EXPECT_FALSE(t.fake.memoryDefaults.contains("screenshotFolderBookmark"));
            EXPECT_TRUE(t.control<QPushButton>("Screenshots", "Turn On…"));
            // The label may stay in the page as long as it is hidden, hence shown() and not a null
            // check.
            EXPECT_FALSE(t.shown(t.tab("Screenshots")->findChild<QLabel *>("watching")));
        }},
    // Shortcuts
    {"HistoryShortcutRecorded", [](T &) { AppState::shared().registerHotKeys(); },
        [](T &t) { t.record(Shortcut::Slot::History, Qt::Key_J, Qt::AltModifier); },
        [](T &t) {
            // The shortcut is stored as a key position, not as a Qt key value: J gives 38. The
            // same number must be what is grabbed, with Alt turned into the option modifier.
            EXPECT_EQ(Shortcut::load(Shortcut::Slot::History).keyCode, 38);
            EXPECT_TRUE(t.fake.memoryDefaults.contains("shortcutHistory"));
            EXPECT_TRUE(t.fake.fakeHotKeys.grabbed.count({38, CarbonModifier::optionKey}));
        }},
    {"CanvasShortcutRecorded", [](T &) { AppState::shared().registerHotKeys(); },
        [](T &t) { t.record(Shortcut::Slot::Canvas, Qt::Key_K, Qt::AltModifier | Qt::ShiftModifier); },
        [](T &t) {
            EXPECT_EQ(Shortcut::load(Shortcut::Slot::Canvas).keyCode, 40);
            EXPECT_TRUE(t.fake.memoryDefaults.contains("shortcutCanvas"));
            // Recording one slot must not write the other, which would turn its default into a
            // stored choice.
            EXPECT_FALSE(t.fake.memoryDefaults.contains("shortcutHistory"));
            EXPECT_TRUE(
                t.fake.fakeHotKeys.grabbed.count({40, CarbonModifier::optionKey | CarbonModifier::shiftKey}));
        }},
    // General
    {"LoginTurnedOn", {}, [](T &t) { t.click("General", "Open Tavelko when you log in"); },
        [](T &t) {
            EXPECT_EQ(t.fake.fakeLoginItem.current, LoginItem::Status::Enabled);
            EXPECT_FALSE(t.shown(t.tab("General")->findChild<QLabel *>("loginFailure")));
            // The button must exist here, hidden, because control() marks the test failed when no
            // button has this text.
            EXPECT_FALSE(t.shown(t.control<QPushButton>("General", "Open Startup Applications")));
        }},
    {"LoginTurnedOff", [](T &t) { t.fake.fakeLoginItem.current = LoginItem::Status::Enabled; },
        [](T &t) {
            // The box shows what the login item reports. No setting of the program's own is stored
            // for it here.
            EXPECT_TRUE(t.control<QCheckBox>("General", "Open Tavelko when you log in")->isChecked());
            t.click("General", "Open Tavelko when you log in");
        },
        [](T &t) { EXPECT_EQ(t.fake.fakeLoginItem.current, LoginItem::Status::NotRegistered); }},
    // A failure names the layer's error and the box returns to the real state.
    {"LoginFailureSaysWhy",
        [](T &t) { t.fake.fakeLoginItem.failure = QStringLiteral("the folder is read-only"); },
        [](T &t) { t.click("General", "Open Tavelko when you log in"); },
        [](T &t) {
            EXPECT_FALSE(t.control<QCheckBox>("General", "Open Tavelko when you log in")->isChecked());
            auto *failure = t.tab("General")->findChild<QLabel *>("loginFailure");
            EXPECT_TRUE(t.shown(failure));
            // The end of the sentence is the text the fake was told to fail with, passed through
            // unchanged.
            EXPECT_EQ(failure->text(), "Tavelko couldn't be set to open at login: the folder is read-only");
            EXPECT_FALSE(t.shown(t.control<QPushButton>("General", "Open Startup Applications")));
        }},
    // Only the status that asks for approval shows the approval row.
    {"LoginAwaitingApprovalOffersTheDesktopsList",
        [](T &t) { t.fake.fakeLoginItem.afterRegister = LoginItem::Status::RequiresApproval; },
        [](T &t) {
            t.click("General", "Open Tavelko when you log in");
            // This second click works only if the first one made the approval row visible, because
            // click() requires a visible button.
            t.click("General", "Open Startup Applications");
        },
        [](T &t) {
            // Waiting for approval counts as turned on, so the box stays checked and no failure is
            // shown.
            EXPECT_TRUE(t.control<QCheckBox>("General", "Open Tavelko when you log in")->isChecked());
            EXPECT_FALSE(t.shown(t.tab("General")->findChild<QLabel *>("loginFailure")));
            EXPECT_EQ(t.fake.fakeSystemSettings.opened, QList<QUrl> {loginItemsPane});
        }},
    {"AutoPasteTurnOnAsksForTrust", {},
        [](T &t) {
            t.click("General", "Turn On…");
            // Stands for the person granting access outside the program after the request was
            // made.
            t.fake.fakeAccessibility.trusted = true;
            // Coming back to the tab reads the trust again.
            t.tab("Clipboard");
            t.tab("General");
        },
        [](T &t) {
            // One request in all: reading the trust again when the tab returns must not ask a
            // second time.
            EXPECT_EQ(t.fake.fakeAccessibility.requestCount, 1);
            EXPECT_FALSE(t.shown(t.control<QPushButton>("General", "Turn On…")));
        }},
    {"EraseAllCancelled",
        [](T &t) {
            // A stored value that serves as the marker: it has to survive a cancelled erase and be
            // gone after a confirmed one.
            t.fake.memoryDefaults.setInt("historyLimit", 50);
            t.fake.fakeAlerts.answer = 1;
        },
        [](T &t) { t.click("General", "Erase All Tavelko Data…"); },
        [](T &t) {
            ASSERT_EQ(t.fake.fakeAlerts.shown.size(), 1);
            EXPECT_EQ(t.fake.fakeAlerts.shown.first().messageText, "Erase all Tavelko data?");
            EXPECT_EQ(t.fake.fakeAlerts.shown.first().style, AlertRequest::Style::Warning);
            // Erasing ends by starting a new instance of the program, so a cancelled erase must
            // not have started one.
            EXPECT_TRUE(t.fake.fakeWorkspace.newInstances.isEmpty());
            EXPECT_TRUE(t.fake.memoryDefaults.contains("historyLimit"));
        }},
    {"EraseAllErases",
        [](T &t) {
            t.fake.memoryDefaults.setInt("historyLimit", 50);
            t.fake.fakeAlerts.answer = 0;
        },
        [](T &t) { t.click("General", "Erase All Tavelko Data…"); },
        [](T &t) {
            // Exactly one new instance, so confirming does not restart the program twice.
            EXPECT_EQ(t.fake.fakeWorkspace.newInstances.size(), 1);
            EXPECT_FALSE(t.fake.memoryDefaults.contains("historyLimit"));
        }},
    {"InstallUpdatesAutomatically", {}, [](T &t) { t.click("General", "Install updates automatically"); },
        [](T &t) {
            // Automatic installs need automatic checks, so one click turns both on. The second
            // click below turns off the installs alone.
            EXPECT_TRUE(t.fake.fakeUpdater.automaticDownloads);
            EXPECT_TRUE(t.fake.fakeUpdater.automaticChecks);
            t.click("General", "Install updates automatically");
            // Automatic installs off: checks stay on.
            EXPECT_FALSE(t.fake.fakeUpdater.automaticDownloads);
            EXPECT_TRUE(t.fake.fakeUpdater.automaticChecks);
        }},
    {"CheckForUpdates", {}, checkForUpdates, [](T &t) { EXPECT_EQ(t.fake.fakeUpdater.checks, 1); }},
    {"CheckForUpdatesUnavailable", [](T &t) { t.fake.fakeUpdater.canCheck = false; }, checkForUpdates,
        [](T &t) {
            // The click was made all the same, so the zero count below shows that the disabled
            // button did nothing.
            EXPECT_FALSE(t.control<QPushButton>("General", "Check for Updates…")->isEnabled());
            EXPECT_EQ(t.fake.fakeUpdater.checks, 0);
        }},
    // About
    {"AboutLinksOpenTheMakersPages", {},
        [](T &t) {
            // The order matters: the effect compares the opened addresses as a list in this same
            // sequence.
            for (const char *name : {"Website", "Support", "Privacy", "Terms"}) {
                auto *link = t.tab("About")->findChild<QLabel *>(QLatin1String(name));
                ASSERT_TRUE(link) << name;
                // The click is aimed at the middle of the label, so the link's text has to reach
                // that far.
                QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
            }
        },
        [](T &t) {
            EXPECT_EQ(t.fake.fakeWorkspace.openedUrls,
                (QList<QUrl> {QUrl(makerSite), QUrl(makerSite + "support/"), QUrl(makerSite + "privacy/"),
                    QUrl(makerSite + "terms/")}));
        }},
};

// GoogleTest finds this through the row's namespace and uses it when it prints a parameter.
// Without it, a failure would show the row's raw bytes.
void PrintTo(const ControlCase &row, std::ostream *out)
{
    *out << row.name;
}

class SettingsControls : public SettingsWindowTest, public ::testing::WithParamInterface<ControlCase>
{
};

} // namespace

TEST_P(SettingsControls, ChangeWhatTheyShow)
{
    const ControlCase &row = GetParam();
    // Calling an empty std::function throws, so rows without preparation are skipped here. The
    // other two steps are called unconditionally and must be given.
    if (row.arrange)
        row.arrange(*this);
    row.operate(*this);
    // Runs even after a fatal assertion in an earlier step, since such an assertion only leaves
    // the lambda it stands in.
    row.effect(*this);
}

// Names each test after its row instead of its index, so adding a row does not rename the others.
INSTANTIATE_TEST_SUITE_P(SettingsWindow, SettingsControls, ::testing::ValuesIn(controlCases),
    [](const ::testing::TestParamInfo<ControlCase> &info) { return std::string(info.param.name); });

// A backend that never offers an update (the Linux one) leaves every update control out.
TEST_F(SettingsWindowTest, UpdateRowsOnlyWhereTheUpdaterOffersUpdates)
{
    for (const bool offers : {true, false}) {
        fake.fakeUpdater.offers = offers;
        // The tab is built once per AppState, so both shared objects are dropped to have it built
        // again with the updater's new answer.
        AppState::resetShared();
        Updates::resetShared();
        QWidget *general = tab("General");
        QStringList shown;
        // Collects the texts of hidden controls as well, so with no updates on offer the controls
        // must be missing, not merely invisible.
        for (const QAbstractButton *button : general->findChildren<QAbstractButton *>())
            shown << button->text();
        for (const QGroupBox *group : general->findChildren<QGroupBox *>())
            shown << group->title();
        // With updates offered all three must be present, and otherwise none of them. The ellipsis
        // is not Latin-1, so the text is converted from UTF-8.
        for (const char *control : {"Updates", "Install updates automatically", "Check for Updates…"})
            EXPECT_EQ(shown.contains(QString::fromUtf8(control)), offers) << control << " offers " << offers;
    }
}

TEST_F(SettingsWindowTest, OneFramedWindowWithFiveTabs)
{
    SettingsWindow &settings = window();
    // SettingsRaiser looks for the window under this object name, so a change here would stop it
    // from being found.
    EXPECT_EQ(settings.objectName(), "Settings");
    EXPECT_EQ(settings.windowTitle(), "Tavelko Settings");
    EXPECT_FALSE(settings.windowFlags() & Qt::FramelessWindowHint);
    QStringList titles;
    for (int i = 0; i < settings.tabs()->count(); ++i) {
        titles << settings.tabs()->tabText(i);
        EXPECT_FALSE(settings.tabs()->tabIcon(i).isNull());
    }
    EXPECT_EQ(titles, (QStringList {"General", "Clipboard", "Screenshots", "Shortcuts", "About"}));
    EXPECT_EQ(&AppState::shared().settingsWindow(), &settings);
    // One size whichever tab shows: the window stays put while the tabs are browsed.
    QApplication::processEvents();
    // The size with the first tab in front is the reference for every tab, including that tab
    // again.
    const QSize general = settings.size();
    for (int i = 0; i < settings.tabs()->count(); ++i) {
        settings.tabs()->setCurrentIndex(i);
        QApplication::processEvents();
        EXPECT_EQ(settings.size(), general) << settings.tabs()->tabText(i).toStdString();
    }
}

TEST_F(SettingsWindowTest, ShortcutRecordersAndFooters)
{
    const auto recorders = tab("Shortcuts")->findChildren<ShortcutRecorder *>();
    // Stops the test before the indexes below are used on a shorter list.
    ASSERT_EQ(recorders.size(), 2);
    EXPECT_EQ(recorders[0]->model().slot(), Shortcut::Slot::History);
    EXPECT_EQ(recorders[1]->model().slot(), Shortcut::Slot::Canvas);
    QStringList texts;
    // Reaches the labels of every page, including those not in front, so both footers can be
    // looked up in one list.
    for (const QLabel *label : window().findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Tavelko lives in the tray. Press Alt+V anytime to open your history."));
    EXPECT_TRUE(
        texts.contains("Each new screenshot goes straight onto your clipboard, so you can paste it with "
                       "Ctrl+V. Press Alt+Shift+V to drop the latest one onto your canvas."));
}

// Without the desktop entry no launcher lists the program: the footer names its commands.
TEST_F(SettingsWindowTest, WithoutATrayOrLauncherEntryTheGeneralFooterNamesTheCommands)
{
    // Both answers are set before tab() builds the window, so the footer is written with them from
    // the start.
    Tray::setAvailableForTesting(false);
    Tray::setLauncherEntryForTesting(false);
    EXPECT_EQ(tab("General")->findChild<QLabel *>("livesIn")->text(),
        "Tavelko runs in the background: the command " + LauncherTexts::command("settings")
            + " opens its settings and " + LauncherTexts::command("quit")
            + " quits it. Press Alt+V anytime to open your history.");
}

// A shortcut recorded while the window is open shows in the General footer at once.
TEST_F(SettingsWindowTest, TheGeneralFooterFollowsTheRecordedShortcut)
{
    AppState::shared().registerHotKeys();
    // The pointer is kept while another tab is used to record, so the check needs this very label
    // to change its text.
    QLabel *livesIn = tab("General")->findChild<QLabel *>("livesIn");
    EXPECT_EQ(livesIn->text(), "Tavelko lives in the tray. Press Alt+V anytime to open your history.");
    record(Shortcut::Slot::History, Qt::Key_J, Qt::AltModifier);
    EXPECT_EQ(livesIn->text(), "Tavelko lives in the tray. Press Alt+J anytime to open your history.");
}

// Where nothing done while the program runs can turn auto paste on (no XTEST), the row says
// it is off and offers no button.
TEST_F(SettingsWindowTest, AutoPasteThatCannotChangeShowsNoButton)
{
    // Static because the fake keeps a pointer to it and the fixture's destructor, which tears down
    // the shared state, runs after the test's locals are gone.
    static UnchangeableTrust trust;
    // Put in place before the General tab is built, so the row is never shown with the usual
    // trust.
    fake.accessibility = &trust;
    QWidget *general = tab("General");
    EXPECT_FALSE(shown(control<QPushButton>("General", "Turn On…")));
    EXPECT_TRUE(shown(general->findChild<QLabel *>("autoPasteOff")));
}

// Without the screenshot folder the card offers to make it, and its button does.
TEST_F(SettingsWindowTest, ScreenshotsTurnOnWithoutTheFolderOffersToCreateIt)
{
    // Only the path is made up here. The folder is deliberately not created, which is what makes
    // the card offer to create it.
    const QString pictures = m_home.path() + QStringLiteral("/Pictures");
    fake.fakeScreenshotSettings.locationValue = pictures;
    click("Screenshots", "Turn On…");
    SetupCardView *card = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->findChild<SetupCardView *>())
            card = widget->findChild<SetupCardView *>();
    }
    ASSERT_TRUE(card);
    EXPECT_EQ(card->turnOnButton()->text(), "Create Folder");
    EXPECT_EQ(card->findChild<QLabel *>("folderLine")->text(),
        "Yours save to <b>Pictures</b>, which isn't there yet.");
    QTest::mouseClick(card->turnOnButton(), Qt::LeftButton);
    // One click has to do both: make the folder and start watching it, with no alert on the way.
    EXPECT_TRUE(QFileInfo(pictures).isDir());
    EXPECT_EQ(AppState::shared().screenshots().folder(), pictures);
    EXPECT_TRUE(fake.fakeAlerts.shown.isEmpty());
}

TEST_F(SettingsWindowTest, WithoutATrayTheGeneralFooterNamesTheLauncher)
{
    Tray::setAvailableForTesting(false);
    QStringList texts;
    for (const QLabel *label : window().findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Tavelko runs in the background: right-click it in your app launcher for its "
                               "menu. Press Alt+V anytime to open your history."))
        << texts.join('\n').toStdString();
}

TEST_F(SettingsWindowTest, AboutVersionAndItsFallbacks)
{
    EXPECT_EQ(
        tab("About")->findChild<QLabel *>("version")->text(), "Version " + AppVersion::bundleVersionText());
    // The two parts fall back separately: a missing version becomes 1.0 and a missing build number
    // becomes 1, whatever the other one is.
    EXPECT_EQ(AppVersion::bundleVersionText("", ""), "1.0 (1)");
    EXPECT_EQ(AppVersion::bundleVersionText("2.3", ""), "2.3 (1)");
    EXPECT_EQ(AppVersion::bundleVersionText("", "45"), "1.0 (45)");
}

// Saves a picture of every tab, light and dark, at normal and at least width, to be looked at. The
// only thing checked is that each file could be written.
TEST_F(SettingsWindowTest, ScreenshotsOfEachTab)
{
    QApplication::setWindowIcon(appIcon());
    for (const bool dark : {false, true}) {
        const QPalette palette = screenshotPalette(dark);
        QApplication::setPalette(palette);
        // The reset comes after the palette and before window(), so the widgets are built afresh
        // under the new colours and with the ignored app listed.
        AppState::resetShared();
        fake.memoryDefaults.setStringList("ignoredApps", {"Password Vault"});
        SettingsWindow &settings = window();
        for (int i = 0; i < settings.tabs()->count(); ++i) {
            settings.tabs()->setCurrentIndex(i);
            QApplication::processEvents();
            const QString name = settings.tabs()->tabText(i).toLower() + (dark ? "_dark" : "_light");
            // The build folder is joined to the name at compile time, so the macro has to be a
            // string literal. The second tab in dark colours gives "settings_clipboard_dark.png".
            EXPECT_TRUE(settings.grab().save(QStringLiteral(TAVELKO_BUILD_DIR "/settings_%1.png").arg(name)));
            // As narrow as the window lets itself be made.
            const QSize size = settings.size();
            settings.resize(settings.minimumSizeHint().width(), size.height());
            QApplication::processEvents();
            EXPECT_TRUE(
                settings.grab().save(QStringLiteral(TAVELKO_BUILD_DIR "/settings_%1_narrow.png").arg(name)));
            // Back to the full size, so the next tab's first picture is not taken at the narrow
            // width.
            settings.resize(size);
        }
    }
    // Palette and icon belong to the whole application and would carry over into later tests.
    QApplication::setPalette(QApplication::style()->standardPalette());
    QApplication::setWindowIcon(QIcon());
}

namespace {

// What the widget shows that is cut: a label or control smaller than its text, or reaching
// past a widget around it.
QStringList cutTexts(QWidget *window)
{
    QStringList cut;
    // Labels and buttons are reported by their text, other widgets by their class name.
    const auto name = [](const QWidget *widget) {
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            return label->text();
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            return button->text();
        return QString::fromLatin1(widget->metaObject()->className());
    };
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // Pages that are not in front are passed over, so a caller has to show each tab and check
        // it in turn.
        if (!widget->isVisibleTo(window) || widget->size().isEmpty())
            continue;
        const auto *label = qobject_cast<QLabel *>(widget);
        if (label && label->wordWrap()) {
            // A wrapped label's minimum size says little about the height it needs at its present
            // width, so that height is asked for. A label 40 high that needs 54 is reported as "40
            // < 54".
            if (label->height() < label->heightForWidth(label->width()))
                cut << QStringLiteral("wrapped %1: %2 < %3")
                           .arg(name(widget))
                           .arg(label->height())
                           .arg(label->heightForWidth(label->width()));
        } else if (label || qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget)) {
            // Text that does not wrap needs its minimum size in both directions; anything smaller
            // cuts it off.
            const QSize needed = widget->minimumSizeHint();
            if (widget->width() < needed.width() || widget->height() < needed.height())
                cut << QStringLiteral("%1: %2x%3 < %4x%5")
                           .arg(name(widget))
                           .arg(widget->width())
                           .arg(widget->height())
                           .arg(needed.width())
                           .arg(needed.height());
        }
        // Walks outwards up to and including the window itself. For a window without a parent the
        // walk ends at null.
        for (QWidget *around = widget->parentWidget(); around && around != window->parentWidget();
             around = around->parentWidget()) {
            const QRect inside(widget->mapTo(around, QPoint(0, 0)), widget->size());
            // A widget 30 wide at x = 90 covers 90 to 119 and so reaches past a parent 100 wide.
            // Only the nearest such parent is reported, which gives one entry per widget.
            if (!around->rect().contains(inside)) {
                cut << QStringLiteral("%1 reaches past %2").arg(name(widget), name(around));
                break;
            }
        }
    }
    return cut;
}

} // namespace

// At the desktop font sizes people choose, every tab's label is whole (no scroll arrows that
// hide one) and no text of any tab is cut.
TEST_F(SettingsWindowTest, EveryTabFitsAtLargerDesktopFonts)
{
    const QFont previous = QApplication::font();
    for (const int points : {10, 11, 12, 14}) {
        // Starts from the font in use, so only the size differs between rounds.
        QFont font = previous;
        font.setPointSize(points);
        QApplication::setFont(font);
        // The window is built again after the font is set, so its layout is worked out for that
        // size from the start.
        AppState::resetShared();
        fake.memoryDefaults.setStringList("ignoredApps", {"Password Vault"});
        SettingsWindow &settings = window();
        QTabBar *bar = settings.tabs()->tabBar();
        for (int i = 0; i < settings.tabs()->count(); ++i) {
            settings.tabs()->setCurrentIndex(i);
            QApplication::processEvents();
            const std::string where = std::to_string(points) + " pt, " + bar->tabText(i).toStdString();
            // The tab bar owns its scroll arrows even when they are not needed, so their
            // visibility is what counts.
            for (const QToolButton *arrow : bar->findChildren<QToolButton *>())
                EXPECT_FALSE(arrow->isVisible()) << where << ": scroll arrows";
            for (int t = 0; t < bar->count(); ++t) {
                EXPECT_TRUE(bar->rect().contains(bar->tabRect(t))) << where << ": tab " << t;
                // A tab narrower than its text and icon together would shorten its text: 60 for
                // the text and 16 for the icon need at least 76.
                EXPECT_GE(bar->tabRect(t).width(),
                    bar->fontMetrics().horizontalAdvance(bar->tabText(t)) + bar->iconSize().width())
                    << where << ": tab " << t;
            }
            // Comparing with an empty list, not just testing for emptiness, makes a failure print
            // every cut text.
            EXPECT_EQ(cutTexts(&settings), QStringList()) << where;
        }
        // The About tab's name follows the desktop's size too, and stays above the body text.
        const auto *name = tab("About")->findChild<QLabel *>("name");
        // Integer arithmetic: with body text of 16 pixels the bound is 20, so the name needs 21 or
        // more.
        EXPECT_GT(QFontInfo(name->font()).pixelSize(), QFontInfo(QApplication::font()).pixelSize() * 5 / 4)
            << points << " pt";
        // Pictures are taken at the largest size only, where the space is tightest.
        if (points == 14) {
            for (const bool dark : {false, true}) {
                // The palette changes under the open window, which is not rebuilt, so its widgets
                // have to follow the change.
                QApplication::setPalette(screenshotPalette(dark));
                for (int i = 0; i < settings.tabs()->count(); ++i) {
                    settings.tabs()->setCurrentIndex(i);
                    QApplication::processEvents();
                    EXPECT_TRUE(settings.grab().save(
                        QStringLiteral(TAVELKO_BUILD_DIR "/settings_14pt_%1_%2.png")
                            .arg(settings.tabs()->tabText(i).toLower(),
                                dark ? QStringLiteral("dark") : QStringLiteral("light"))));
                }
            }
            QApplication::setPalette(QApplication::style()->standardPalette());
        }
    }
    // The font is application-wide too, and later tests measure text with it.
    QApplication::setFont(previous);
}

TEST_F(SettingsWindowTest, TheKeepingNoteStaysOnOneLineBesideItsField)
{
    SettingsWindow &settings = window();
    settings.tabs()->setCurrentWidget(tab("Clipboard"));
    settings.show();
    QApplication::processEvents();
    QLabel *note = nullptr;
    for (QLabel *label : tab("Clipboard")->findChildren<QLabel *>())
        if (label->text() == QLatin1String("Pinned items are always kept."))
            note = label;
    ASSERT_TRUE(note);
    // The label must be wide enough for the whole sentence on one line.
    EXPECT_GE(note->width(), note->fontMetrics().horizontalAdvance(note->text()));
    // Less than two lines high: with a line height of 17 the label must stay under 34, which
    // leaves room for margins but not for a second line.
    EXPECT_LT(note->height(), 2 * note->fontMetrics().height());
}
