/*
 * Tests startup and shutdown: giving way to another running copy, reading an onboarding step from
 * the arguments, clearing legacy state, starting services in order and saving on quit. A launch
 * calls willFinishLaunching() and goes on to didFinishLaunching() only if that returned true;
 * willTerminate() ends it. Tests that launch fully use a fixture with a scratch history folder and
 * a fake platform, and put settings into the fake defaults before the phase that depends on them.
 */
#include "app/app_delegate.h"
#include "app/app_state.h"
#include "history-panel/terminal_paste.h"
#include "history/clipboard_monitor.h"
#include "history/history_fixtures.h"
#include "history/history_store.h"
#include "history/paste_key_code.h"
#include "platform/fake/fake_platform.h"
#include "settings/onboarding_controller.h"
#include "settings/updates.h"
#include "ui/launcher_texts.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Other fields keep their defaults; the cases below count on isTerminated starting out false.
RunningApplication app(qint64 pid, const QString &identifier, const QString &path)
{
    RunningApplication result;
    result.processIdentifier = pid;
    result.bundleIdentifier = identifier;
    result.bundlePath = path;
    return result;
}

class AppDelegateTest : public ::testing::Test
{
protected:
    ~AppDelegateTest() override
    {
        // Members are destroyed after this body, so the shared objects are torn down while this
        // test's folder and fake platform still exist. Skipping a reset would carry state into the
        // next test.
        AppState::resetShared();
        TerminalPaste::resetShared();
        Updates::resetShared();
        resetKeyboardLayoutWatchForTesting();
    }

    ScratchHistoryHome home;
    FakePlatform fake;
};

} // namespace

// The asking process has pid 1 and the path `own`. An entry counts as another copy when its pid
// differs and its identifier is that of either edition. The tray wording needs both the same
// identifier and the same path; otherwise the text names the other copy.
TEST(SingleInstance, AlertTexts)
{
    const QString own = QStringLiteral("/opt/tavelko/TavelkoVantor");
    struct Case
    {
        QList<RunningApplication> running;
        // Empty where no alert is expected and launching may go on.
        std::optional<QString> informative;
    };
    // The name in brackets is the last part of the other copy's path, so
    // /home/u/build/TavelkoVantor gives TavelkoVantor; an empty path gives Tavelko.
    const Case cases[] = {
        {{app(1, OwnBundle::identifier, own)}, std::nullopt},
        {{app(2, QStringLiteral("org.other"), own)}, std::nullopt},
        {{app(2, OwnBundle::identifier, own)}, QStringLiteral("It's in your tray. This copy will close.")},
        {{app(2, OwnBundle::otherEditionIdentifier, QStringLiteral("/usr/bin/Tavelko"))},
            QStringLiteral("Another copy of Tavelko is open (Tavelko). Quit it first to use this one. This "
                           "copy will close.")},
        {{app(2, OwnBundle::identifier, QStringLiteral("/home/u/build/TavelkoVantor"))},
            QStringLiteral("Another copy of Tavelko is open (TavelkoVantor). Quit it first to use this one. "
                           "This copy will close.")},
        {{app(2, OwnBundle::identifier, QString())},
            QStringLiteral("Another copy of Tavelko is open (Tavelko). Quit it first to use this one. This "
                           "copy will close.")},
    };
    for (const Case &c : cases) {
        const auto alert = AppDelegate::singleInstanceAlert(1, own, c.running);
        // Fails before the expected text is dereferenced for a case that has none.
        ASSERT_EQ(alert.has_value(), c.informative.has_value());
        if (alert) {
            EXPECT_EQ(alert->messageText, QStringLiteral("Tavelko is already running"));
            EXPECT_EQ(alert->informativeText, *c.informative);
            EXPECT_EQ(alert->buttons, QStringList {QStringLiteral("OK")});
        }
    }
    // The fourth argument tells whether there is a tray icon to point to. The cases above leave it
    // out and get the tray wording, so it defaults to true.
    const auto trayless
        = AppDelegate::singleInstanceAlert(1, own, {app(2, OwnBundle::identifier, own)}, false);
    ASSERT_TRUE(trayless.has_value());
    EXPECT_EQ(trayless->informativeText,
        QStringLiteral(
            "It's running in the background: right-click Tavelko in your app launcher for its menu. "
            "This copy will close."));
    // Without the desktop entry no launcher lists it: the commands are named.
    EXPECT_EQ(AppDelegate::singleInstanceAlert(1, own, {app(2, OwnBundle::identifier, own)}, false, false)
                  ->informativeText,
        QStringLiteral("It's running in the background: the command ") + LauncherTexts::command("settings")
            + QStringLiteral(" opens its settings and ") + LauncherTexts::command("quit")
            + QStringLiteral(" quits it. This copy will close."));
    // The same entry raised an alert above; once marked as terminated it is ignored, so a copy
    // that has ended does not block a new one.
    RunningApplication ended = app(2, OwnBundle::identifier, own);
    ended.isTerminated = true;
    EXPECT_FALSE(AppDelegate::singleInstanceAlert(1, own, {ended}).has_value());
}

TEST(SingleInstance, AnotherCopyEndsLaunchingAfterTheAlert)
{
    FakePlatform fake;
    fake.fakeWorkspace.running = {app(99999, OwnBundle::identifier, QStringLiteral("/x/TavelkoVantor"))};
    AppDelegate delegate;
    // False ends the launch, so didFinishLaunching() does not follow as it does in the fixture's
    // tests.
    EXPECT_FALSE(delegate.willFinishLaunching());
    ASSERT_EQ(fake.fakeAlerts.shown.size(), 1);
    EXPECT_EQ(fake.fakeWorkspace.activateCount, 1);
}

// The flag may have one or two dashes and is matched by case, so -Onboarding is not the flag and
// gives no step. A missing or unknown step name gives Welcome: AutoPaste with a capital A is
// unknown. When the flag is repeated, the first one counts, so ready wins over history.
TEST(OnboardingArgument, StepsByName)
{
    struct Case
    {
        QStringList arguments;
        std::optional<OnboardingStep> step;
    };
    const Case cases[] = {
        {{QStringLiteral("app")}, std::nullopt},
        {{QStringLiteral("app"), QStringLiteral("--onboarding"), QStringLiteral("screenshots")},
            OnboardingStep::Screenshots},
        {{QStringLiteral("app"), QStringLiteral("-onboarding"), QStringLiteral("autoPaste")},
            OnboardingStep::AutoPaste},
        {{QStringLiteral("app"), QStringLiteral("-onboarding")}, OnboardingStep::Welcome},
        {{QStringLiteral("app"), QStringLiteral("-onboarding"), QStringLiteral("AutoPaste")},
            OnboardingStep::Welcome},
        {{QStringLiteral("app"), QStringLiteral("-Onboarding"), QStringLiteral("ready")}, std::nullopt},
        {{QStringLiteral("app"), QStringLiteral("-onboarding"), QStringLiteral("ready"),
             QStringLiteral("-onboarding"), QStringLiteral("history")},
            OnboardingStep::Ready},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AppDelegate::onboardingStepFromArguments(c.arguments), c.step)
            << c.arguments.join(' ').toStdString();
}

TEST_F(AppDelegateTest, LegacyCanvasFolderAsALinkGoesButNotWhatItPointsAt)
{
    QTemporaryDir outside;
    TestSupport::writeFile(outside.filePath(QStringLiteral("theirs")), "theirs");
    const QString canvas = HistoryStore::dataFolder() + QStringLiteral("/canvas");
    // The data folder has to exist before a link can be made inside it.
    QDir().mkpath(HistoryStore::dataFolder());
    ASSERT_TRUE(QFile::link(outside.path(), canvas));

    AppDelegate delegate;
    ASSERT_TRUE(delegate.willFinishLaunching());
    // isSymLink() looks at the link itself; an existence check would follow it, and would also
    // report a dangling link as gone.
    EXPECT_FALSE(QFileInfo(canvas).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("theirs"))));
}

TEST_F(AppDelegateTest, LaunchRunsInOrderAndRemovesLegacyState)
{
    // This key and the canvas folder below are the leftovers. Both are checked before
    // didFinishLaunching(), which places their removal in the first phase.
    fake.memoryDefaults.setBool(QStringLiteral("currentCanvas"), true);
    // Marks onboarding as finished, so the first-run check opens no window and the last
    // expectation holds.
    fake.memoryDefaults.setBool(QStringLiteral("onboardingDone"), true);
    QDir().mkpath(HistoryStore::dataFolder() + QStringLiteral("/canvas"));

    AppDelegate delegate;
    ASSERT_TRUE(delegate.willFinishLaunching());
    EXPECT_FALSE(fake.memoryDefaults.contains(QStringLiteral("currentCanvas")));
    EXPECT_FALSE(QDir(HistoryStore::dataFolder() + QStringLiteral("/canvas")).exists());

    // A layout on which the period position types "v".
    fake.fakeKeyboardLayout.keys = {{47, u'v'}};
    delegate.didFinishLaunching({QStringLiteral("app")});
    // 47 is the code the fake layout gives to "v", so the paste key follows the letter and not a
    // fixed position.
    EXPECT_EQ(pasteKeyCode(), 47);
    // The whole list is compared, so a step that is added, dropped or moved fails here.
    // onboardingArgument comes before onboardingIfNeeded, so a step asked for by argument is
    // already showing when the first-run check runs.
    EXPECT_EQ(delegate.completedSteps(),
        QStringList({QStringLiteral("updates"), QStringLiteral("terminalPaste"),
            QStringLiteral("keyboardLayoutWatch"), QStringLiteral("appState"), QStringLiteral("observeSleep"),
            QStringLiteral("start"), QStringLiteral("onboardingArgument"),
            QStringLiteral("onboardingIfNeeded")}));
    EXPECT_TRUE(fake.fakeUpdater.started);
    EXPECT_TRUE(AppState::shared().monitor().isWatching());
    EXPECT_FALSE(AppState::shared().onboarding().window());
}

TEST_F(AppDelegateTest, TheKeyTapFollowsTrustUntilQuit)
{
    fake.memoryDefaults.setBool(QStringLiteral("onboardingDone"), true);
    // Granted before the launch, so the tap is expected to run as soon as didFinishLaunching()
    // returns.
    fake.fakeAccessibility.trusted = true;
    AppDelegate delegate;
    ASSERT_TRUE(delegate.willFinishLaunching());
    delegate.didFinishLaunching({QStringLiteral("app")});
    EXPECT_TRUE(fake.fakeKeyTap.running);

    delegate.willTerminate();
    EXPECT_FALSE(fake.fakeKeyTap.running);
    // No later trust check starts it again.
    fake.advance(5);
    // Trust is still granted here, so it is the shutdown that keeps the tap stopped as time
    // passes.
    EXPECT_FALSE(fake.fakeKeyTap.running);
}

TEST_F(AppDelegateTest, OnboardingShownOnceWhenNeverFinished)
{
    // onboardingDone is left unset, so both the argument and the first-run check have cause to
    // show onboarding.
    AppDelegate delegate;
    ASSERT_TRUE(delegate.willFinishLaunching());
    delegate.didFinishLaunching(
        {QStringLiteral("app"), QStringLiteral("-onboarding"), QStringLiteral("history")});
    OnboardingController &onboarding = AppState::shared().onboarding();
    ASSERT_TRUE(onboarding.window());
    // The argument's step stands: the first-run check sees the window already showing.
    EXPECT_EQ(onboarding.shownStep(), OnboardingStep::History);
    EXPECT_EQ(onboarding.window()->size(), QSize(720, 520));
    // Closed before the fixture's destructor resets the shared state that the controller is
    // reached through.
    onboarding.window()->close();
}

TEST_F(AppDelegateTest, OnboardingArgumentWinsEvenWhenFinished)
{
    // With onboarding finished the first-run check has nothing to show, so the step seen below
    // comes from the argument alone.
    fake.memoryDefaults.setBool(QStringLiteral("onboardingDone"), true);
    AppDelegate delegate;
    ASSERT_TRUE(delegate.willFinishLaunching());
    delegate.didFinishLaunching(
        {QStringLiteral("app"), QStringLiteral("-onboarding"), QStringLiteral("autoPaste")});
    EXPECT_EQ(AppState::shared().onboarding().shownStep(), OnboardingStep::AutoPaste);
    AppState::shared().onboarding().window()->close();
}

TEST_F(AppDelegateTest, TerminationRecordsSleepTimeAndDrainsTheSaveQueue)
{
    AppDelegate delegate;
    ASSERT_TRUE(delegate.willFinishLaunching());
    // Has to be set before didFinishLaunching(), whose first-run check would otherwise open the
    // onboarding window.
    fake.memoryDefaults.setBool(QStringLiteral("onboardingDone"), true);
    delegate.didFinishLaunching({QStringLiteral("app")});
    HistoryStore &store = AppState::shared().store();
    store.save();
    // save() only queues the write. That the file is absent here shows that willTerminate() is
    // what gets it onto the disk.
    EXPECT_FALSE(QFile::exists(store.itemsFile()));

    delegate.willTerminate();
    EXPECT_TRUE(QFile::exists(store.itemsFile()));
    // The fake clock has not been advanced since the call, so the times can be compared exactly.
    EXPECT_EQ(fake.memoryDefaults.dateValue(HistoryKeys::sleptAt), fake.clock->now());

    // A pending sleep time is kept.
    fake.advance(60);
    delegate.willTerminate();
    // The clock is now 60 further on, so the stored time equals now minus 60 only if the second
    // call left the first value alone.
    EXPECT_EQ(fake.memoryDefaults.dateValue(HistoryKeys::sleptAt), fake.clock->now().adding(-60));
}
