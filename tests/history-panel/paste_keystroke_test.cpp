/*
 * Follows a paste from the moment its target window is noted to the keystroke posted into it. The
 * fixture offers an editor, a terminal and a window of this application, and the tests move the
 * focus between them by hand. A target has to be noted while it still has the focus; posting then
 * asks for that focus back if needed, waits a short while for it, and picks the chord for the
 * window in front. Time moves only through the fake clock, so the delays are exact.
 */
#include "history-panel/paste_keystroke.h"
#include "history-panel/terminal_applications.h"
#include "history/hot_key_fixture.h"
#include "platform/key_positions.h"
#include "settings/relaunch_into_onboarding.h"

#include <QCoreApplication>

namespace {

using namespace CarbonModifier;

FocusWindow window(quint64 id, QStringList identifiers, qint64 pid = 4242)
{
    return FocusWindow {id, pid, std::move(identifiers)};
}

class PasteKeystrokeTest : public HotKeyFixture
{
protected:
    // The windows declared below are ready here, as members are initialised before the constructor
    // body runs. The layout watch must be running for a later layout switch to reach the posted
    // key code.
    PasteKeystrokeTest()
    {
        fake.fakeWindowFocus.windows = {editor, terminal, own};
        startKeyboardLayoutWatch();
    }

    const FocusWindow editor = window(10, {QStringLiteral("gedit"), QStringLiteral("Gedit")});
    const FocusWindow terminal = window(20, {QStringLiteral("kitty"), QStringLiteral("kitty")});
    // Carries the process id of the test itself, which makes it a window of this application; the
    // other two use a made-up id.
    const FocusWindow own = window(30, {QStringLiteral("TavelkoVantor")}, QCoreApplication::applicationPid());
    QList<FakeKeyPoster::Keystroke> &posted() { return fake.fakeKeyPoster.posted; }
};

} // namespace

TEST(PasteChord, TerminalsGetTheirOwnPasteChordForText)
{
    // The first argument says whether a picture is pasted, the second whether the target is a
    // terminal. Only text into a terminal adds Shift; a picture goes there as plain Ctrl+V, which
    // reaches the program running inside.
    EXPECT_EQ(pasteChordModifiers(false, false), controlKey);
    EXPECT_EQ(pasteChordModifiers(true, false), controlKey);
    EXPECT_EQ(pasteChordModifiers(false, true), controlKey | shiftKey);
    EXPECT_EQ(pasteChordModifiers(true, true), controlKey);
}

TEST(TerminalApplications, MatchedByAnyOfTheWindowsNamesWithoutCase)
{
    EXPECT_TRUE(isTerminalApplication({QStringLiteral("xterm"), QStringLiteral("XTerm")}));
    EXPECT_TRUE(
        isTerminalApplication({QStringLiteral("gnome-terminal-server"), QStringLiteral("Gnome-terminal")}));
    // The first name is no terminal's, so the match has to come from the second.
    EXPECT_TRUE(isTerminalApplication({QStringLiteral("Navigator"), QStringLiteral("org.gnome.Ptyxis")}));
    EXPECT_FALSE(isTerminalApplication({QStringLiteral("Navigator"), QStringLiteral("firefox-esr")}));
    EXPECT_FALSE(isTerminalApplication({}));
}

TEST_F(PasteKeystrokeTest, ChordFollowsTheTargetAndTheKeyThatTypesV)
{
    struct Case
    {
        FocusWindow target;
        bool image;
        quint32 modifiers;
    };
    for (const Case &c : {Case {editor, false, controlKey}, Case {editor, true, controlKey},
             Case {terminal, false, controlKey | shiftKey}, Case {terminal, true, controlKey}}) {
        posted().clear();
        fake.fakeWindowFocus.focused = c.target;
        postPasteKeystroke(c.image);
        EXPECT_EQ(posted(), (QList<FakeKeyPoster::Keystroke> {{9, c.modifiers}})) << c.target.id << c.image;
    }
    // Now key 47 types "v" instead of key 9, and the posted code must follow the letter.
    fake.fakeKeyboardLayout.switchTo({{47, u'v'}});
    fake.fakeWindowFocus.focused = editor;
    posted().clear();
    postPasteKeystroke(false);
    EXPECT_EQ(posted(), (QList<FakeKeyPoster::Keystroke> {{47, controlKey}}));
}

TEST_F(PasteKeystrokeTest, TheRememberedWindowGetsTheFocusBackBeforeThePaste)
{
    fake.fakeWindowFocus.focused = terminal;
    rememberPasteTarget();
    // Noting this application's own window keeps the one noted before.
    fake.fakeWindowFocus.focused = own;
    rememberPasteTarget();

    // The request is recorded but the focus stays where it is, so the paste has to wait until the
    // terminal is seen in front. It then goes out within 0.02 s, with the terminal's Shift.
    fake.fakeWindowFocus.grantsRequests = false;
    postPasteKeystroke(false);
    EXPECT_EQ(fake.fakeWindowFocus.requests, QList<quint64> {terminal.id});
    EXPECT_TRUE(posted().isEmpty());
    fake.advance(0.1);
    EXPECT_TRUE(posted().isEmpty());
    fake.fakeWindowFocus.focused = terminal;
    fake.advance(0.02);
    EXPECT_EQ(posted(), (QList<FakeKeyPoster::Keystroke> {{9, controlKey | shiftKey}}));
}

TEST_F(PasteKeystrokeTest, AFocusThatNeverComesBackDelaysThePasteByHalfASecondAtMost)
{
    fake.fakeWindowFocus.focused = editor;
    rememberPasteTarget();
    fake.fakeWindowFocus.focused.reset();
    fake.fakeWindowFocus.grantsRequests = false;
    postPasteKeystroke(true);
    // Nothing at 0.45 s, one keystroke by 0.55 s: the wait gives up in between and pastes anyway.
    fake.advance(0.45);
    EXPECT_TRUE(posted().isEmpty());
    fake.advance(0.1);
    EXPECT_EQ(posted().size(), 1);
}

TEST_F(PasteKeystrokeTest, AnotherApplicationInFrontWinsOverTheRememberedWindow)
{
    fake.fakeWindowFocus.focused = terminal;
    rememberPasteTarget();
    fake.fakeWindowFocus.focused = editor;
    postPasteKeystroke(false);
    EXPECT_TRUE(fake.fakeWindowFocus.requests.isEmpty());
    // Ctrl without Shift shows that the chord was chosen for the editor in front, not for the
    // remembered terminal.
    EXPECT_EQ(posted(), (QList<FakeKeyPoster::Keystroke> {{9, controlKey}}));
}

TEST_F(PasteKeystrokeTest, HistoryHotKeyNotesTheWindowBeforeItsAction)
{
    AppState::shared().setHotKeyActions(
        [this] {
            fake.fakeWindowFocus.focused = own; // the panel takes the focus
        },
        [] {});
    AppState::shared().registerHotKeys();
    fake.fakeWindowFocus.focused = editor;
    // The action moves the focus to the panel. Were the window noted after it, only our own window
    // would be found and the editor would never be asked to take the focus back.
    fake.fakeHotKeys.press(9, optionKey);
    postPasteKeystroke(false);
    EXPECT_EQ(fake.fakeWindowFocus.requests, QList<quint64> {editor.id});
    EXPECT_EQ(posted().size(), 1);
}

TEST_F(PasteKeystrokeTest, PostedKeysAreKnownAsOwnInjectionsOnceAndBriefly)
{
    fake.fakeWindowFocus.focused = editor;
    postPasteKeystroke(false);
    const double now = fake.fakeClock.monotonic();
    // Recognising a key uses up its mark, so the same question fails the second time. The last
    // call asks about the other half of the keystroke 1.5 s later, when its mark has run out.
    EXPECT_TRUE(fake.fakeKeyPoster.takeOwnInjection(9, true, now));
    EXPECT_FALSE(fake.fakeKeyPoster.takeOwnInjection(9, true, now));
    EXPECT_FALSE(fake.fakeKeyPoster.takeOwnInjection(9, false, now + 1.5));
}

TEST_F(PasteKeystrokeTest, RelaunchEndsThisCopyOnlyWhenTheNewOneStarted)
{
    relaunchIntoOnboarding(OnboardingStep::AutoPaste);
    EXPECT_EQ(fake.fakeWorkspace.newInstances,
        (QList<QStringList> {{QStringLiteral("-onboarding"), QStringLiteral("autoPaste")}}));
    fake.settle();
    EXPECT_EQ(fake.fakeWorkspace.terminateCount, 1);

    // The second attempt is still recorded, but as no new copy starts, the terminate count must
    // stay at 1.
    fake.fakeWorkspace.newInstanceStarts = false;
    relaunchIntoOnboarding(OnboardingStep::Ready);
    fake.settle();
    EXPECT_EQ(fake.fakeWorkspace.newInstances.size(), 2);
    EXPECT_EQ(fake.fakeWorkspace.terminateCount, 1);
}
