/*
 * Drives the key tap with made-up key events and checks what becomes of each paste. A screenshot
 * chord sets a mark; while it lasts, a paste is swallowed and held until the screenshot arrives,
 * the mark ages out or the wait reaches its limit. Apart from that, a terminal paste of a picture
 * is turned into Ctrl+V when an assistant runs inside that terminal. The decisions rest on what
 * was last noted about the front window, the pasteboard and the pause setting, so tests must
 * refresh these or let the fake clock run before they press keys.
 */
#include "history-panel/terminal_paste.h"
#include "history/clipboard_monitor.h"
#include "history/paste_key_code.h"
#include "platform/fake/fake_platform.h"
#include "platform/key_positions.h"

#include <gtest/gtest.h>

namespace {

constexpr int V = MacKeyCode::V;
constexpr int print = 105;
constexpr quint32 ctrl = CarbonModifier::controlKey;
constexpr quint32 shift = CarbonModifier::shiftKey;
constexpr quint32 alt = CarbonModifier::optionKey;
constexpr quint32 super = CarbonModifier::cmdKey;
constexpr qint32 terminalPid = 100;

// The first field swallows the event, the second replaces its modifiers. So pass leaves an event
// as it is, drop removes it, and asCtrlV lets the key through with Ctrl alone.
const TapDecision pass {};
const TapDecision drop {true, std::nullopt};
const TapDecision asCtrlV {false, ctrl};

TapEvent down(int key, quint32 modifiers)
{
    // The last two fields tell a key-down from a key-up and mark events this application injected
    // itself.
    return {key, modifiers, true, false};
}

TapEvent up(int key, quint32 modifiers)
{
    return {key, modifiers, false, false};
}

// Each case runs where the pasteboard announces its changes (X11) and where it is polled.
class TerminalPasteTest : public ::testing::TestWithParam<bool>
{
protected:
    // Everything is set before start(): without trust the tap would not run. The PNG matters as
    // well, since replays in later tests are judged by what lies on the pasteboard.
    TerminalPasteTest()
    {
        fake.fakePasteboard.setAnnouncesChanges(GetParam());
        fake.fakeAccessibility.trusted = true;
        focusEditor();
        fake.fakePasteboard.copyFromOtherApplication({{PasteboardType::png, QByteArray("png")}});
        paste.start();
    }

    TerminalPaste::Hooks hooks()
    {
        // In order: whether screenshots are being copied, show the waiting notice, hide it. They
        // read the members at each call, so a test can change watchActive midway.
        return {[this] { return watchActive; }, [this] { ++shown; }, [this] { ++hidden; }};
    }

    void focusEditor() { fake.fakeWindowFocus.focused = FocusWindow {1, 50, {QStringLiteral("gedit")}}; }
    void focusTerminal()
    {
        // Setting the fake focus announces nothing, so the front application has to be read again
        // explicitly.
        fake.fakeWindowFocus.focused = FocusWindow {2, terminalPid, {QStringLiteral("xterm")}};
        paste.refreshFrontApp();
    }
    void runAssistant()
    {
        // The assistant is a grandchild of the terminal, with a shell between them, so finding it
        // takes more than a look at the direct children.
        fake.fakeProcesses.add(terminalPid, 1, QStringLiteral("xterm"));
        fake.fakeProcesses.add(101, terminalPid, QStringLiteral("bash"));
        fake.fakeProcesses.add(102, 101, QStringLiteral("claude"));
    }
    TapDecision send(const TapEvent &event) { return fake.fakeKeyTap.send(event); }
    // A paste chord pressed and released: what became of each half.
    std::pair<TapDecision, TapDecision> press(quint32 modifiers)
    {
        // The key-down has to be judged first, because the verdict on the key-up depends on it.
        const TapDecision first = send(down(V, modifiers));
        return {first, send(up(V, modifiers))};
    }
    void screenshotChord() { send(down(print, 0)); }
    QList<FakeKeyPoster::Keystroke> posted() const { return fake.fakeKeyPoster.posted; }

    // Declared before the object under test, as are the counters its hooks use, so that they are
    // built before it and destroyed after it.
    FakePlatform fake;
    bool watchActive = true;
    int shown = 0;
    int hidden = 0;
    TerminalPaste paste {hooks()};
};

using Keystrokes = QList<FakeKeyPoster::Keystroke>;

} // namespace

INSTANTIATE_TEST_SUITE_P(Pasteboard, TerminalPasteTest, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Announced" : "Polled"; });

TEST_P(TerminalPasteTest, PasteAfterAScreenshotChordWaitsForTheScreenshot)
{
    screenshotChord();
    fake.advance(3);
    EXPECT_EQ(press(ctrl), std::pair(drop, drop));
    // Advancing by nothing lets work queued during the key event run, such as showing the notice.
    fake.advance(0);
    EXPECT_EQ(shown, 1);
    fake.advance(2);
    EXPECT_TRUE(posted().isEmpty());

    fake.notificationCenter.post(Notifications::screenshotCopied);
    EXPECT_EQ(hidden, 1);
    // The notice goes at once, but the paste follows between 0.11 and 0.13 s after the screenshot
    // is announced.
    fake.advance(0.11);
    EXPECT_TRUE(posted().isEmpty());
    fake.advance(0.02);
    EXPECT_EQ(posted(), Keystrokes({{V, ctrl}}));
    // Nothing is pending any more: the next paste passes.
    EXPECT_EQ(press(ctrl), std::pair(pass, pass));
    // Long enough for the mark and the wait to have run out, which shows that no second replay was
    // left behind.
    fake.advance(30);
    EXPECT_EQ(posted().size(), 1);
}

TEST_P(TerminalPasteTest, NoMarkWithoutACopiedScreenshot)
{
    struct Case
    {
        const char *what;
        bool paused;
        bool watching;
        TapEvent chord;
        bool marks;
    };
    // The last field tells whether the chord sets a mark. Each chord itself must pass in either
    // case, or the screenshot tool would never see it.
    const Case cases[] = {
        {"Print", false, true, down(print, 0), true},
        {"Shift+Print", false, true, down(print, shift), true},
        {"Super+Shift+S", false, true, down(1, super | shift), true},
        {"recording paused", true, true, down(print, 0), false},
        {"screenshots not copied", false, false, down(print, 0), false},
        {"Ctrl+Print copies to the clipboard only", false, true, down(print, ctrl), false},
        {"Super+S", false, true, down(1, super), false},
        {"key-up of Print", false, true, up(print, 0), false},
    };
    for (const Case &c : cases) {
        fake.memoryDefaults.setBool(QStringLiteral("recordingPaused"), c.paused);
        // The pause setting was written straight to the defaults, so it has to be read again here.
        paste.refreshPasteboardKind();
        watchActive = c.watching;
        EXPECT_EQ(send(c.chord), pass) << c.what;
        EXPECT_EQ(paste.screenshotPending(), c.marks) << c.what;
        EXPECT_EQ(press(ctrl).first, c.marks ? drop : pass) << c.what;
        // Clears the mark and, with the second that follows, lets a held paste go out, so that no
        // case leaks into the next.
        paste.screenshotCopied();
        fake.advance(1);
    }
}

TEST_P(TerminalPasteTest, EscapeAndAgeEndTheMark)
{
    screenshotChord();
    // Escape ends the mark but still reaches the application in front.
    EXPECT_EQ(send(down(MacKeyCode::Escape, 0)), pass);
    EXPECT_EQ(press(ctrl), std::pair(pass, pass));

    screenshotChord();
    // A mark lasts 7 s, so at 8 s it has gone without any key being pressed.
    fake.advance(8);
    EXPECT_EQ(press(ctrl), std::pair(pass, pass));

    // Escape long after the chord leaves a newer mark alone.
    screenshotChord();
    // Still just inside the 7 s, so here it is the key and not age that ends the mark.
    fake.advance(6.9);
    send(down(MacKeyCode::Escape, 0));
    EXPECT_FALSE(paste.screenshotPending());
    EXPECT_TRUE(posted().isEmpty());
}

TEST_P(TerminalPasteTest, HeldPasteIsReplayedWhenTheScreenshotNeverComes)
{
    screenshotChord();
    fake.advance(1);
    EXPECT_EQ(press(ctrl).first, drop);
    // The mark ends 7 s after the chord; the tick after that stops, and 1.5 s later the
    // current pasteboard goes out.
    fake.advance(6.35);
    // Counted from the chord, the checks fall at 7.35, 8.75 and 8.95 s. The notice stays up
    // through the extra 1.5 s and goes together with the replay.
    EXPECT_FALSE(paste.screenshotPending());
    fake.advance(1.4);
    EXPECT_TRUE(posted().isEmpty());
    EXPECT_EQ(hidden, 0);
    fake.advance(0.2);
    EXPECT_EQ(posted(), Keystrokes({{V, ctrl}}));
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(paste.isPasteWaiting());
}

TEST_P(TerminalPasteTest, ReplayIntoATerminalWithoutAssistantDropsAPicture)
{
    screenshotChord();
    focusTerminal();
    // Ctrl+Shift+V is held here because a terminal is in front; in the editor the same chord
    // passes.
    EXPECT_EQ(press(ctrl | shift).first, drop);
    fake.advance(10);
    EXPECT_TRUE(posted().isEmpty());
    EXPECT_EQ(hidden, 1);

    runAssistant();
    screenshotChord();
    press(ctrl | shift);
    fake.advance(10);
    // The held chord had Shift, the replay has not: with an assistant running, the picture is sent
    // as Ctrl+V. A single entry also confirms that the first round posted nothing.
    EXPECT_EQ(posted(), Keystrokes({{V, ctrl}}));
}

TEST_P(TerminalPasteTest, ScreenshotAfterTheWaitLimitPastesNothing)
{
    // Chords pressed again keep the mark alive past the 20 s limit of the wait.
    screenshotChord();
    press(ctrl);
    // The mark is renewed 6, 12 and 18 s after the paste, each time before its 7 s are over.
    for (int i = 0; i < 3; ++i) {
        fake.advance(6);
        screenshotChord();
    }
    EXPECT_TRUE(paste.isPasteWaiting());
    // Now 20.5 s after the paste. The newest mark would last until 25 s, so it is the limit of the
    // wait that ends it, and the screenshot arriving later finds no paste to release.
    fake.advance(2.5);
    EXPECT_FALSE(paste.isPasteWaiting());
    EXPECT_EQ(hidden, 1);
    fake.notificationCenter.post(Notifications::screenshotCopied);
    fake.advance(10);
    EXPECT_TRUE(posted().isEmpty());
}

TEST_P(TerminalPasteTest, OnlyTheNewestHeldPasteIsReplayed)
{
    screenshotChord();
    press(ctrl);
    fake.advance(1);
    press(ctrl);
    fake.advance(0);
    // Each held paste shows the notice, yet the second takes the place of the first, so one
    // keystroke goes out in the end.
    EXPECT_EQ(shown, 2);
    fake.advance(10);
    EXPECT_EQ(posted().size(), 1);
}

TEST_P(TerminalPasteTest, OtherChordsAndOwnInjectionsPass)
{
    screenshotChord();
    for (const quint32 modifiers : {ctrl | shift, ctrl | alt, ctrl | super, quint32(0), super})
        EXPECT_EQ(press(modifiers), std::pair(pass, pass)) << modifiers;
    // Same key and modifiers as a paste that would be held; only the injected flag differs.
    // Without that exception a replayed paste could be caught again by its own tap.
    const TapEvent own {V, ctrl, true, true};
    EXPECT_EQ(send(own), pass);
    EXPECT_TRUE(paste.screenshotPending());
}

TEST_P(TerminalPasteTest, HeldKeyUpIsForgottenWhenControlGoesFirst)
{
    // Ctrl released before V: the V key-up still belongs to the held press...
    screenshotChord();
    EXPECT_EQ(send(down(V, ctrl)), drop);
    // The modifiers no longer match a paste chord, so the key-up is recognised by the key-down
    // that was held. Passing it would give the application a release without a press.
    EXPECT_EQ(send(up(V, 0)), drop);
    EXPECT_EQ(press(ctrl).second, drop);

    // ...and a Ctrl release ends the chord, so no later key-up is swallowed.
    paste.screenshotCopied();
    screenshotChord();
    EXPECT_EQ(send(down(V, ctrl)), drop);
    // The Ctrl release itself passes, and the V key-up after it passes too.
    EXPECT_EQ(send(up(MacKeyCode::Control, 0)), pass);
    paste.screenshotCopied();
    EXPECT_EQ(send(up(V, 0)), pass);
    EXPECT_EQ(press(ctrl), std::pair(pass, pass));
}

TEST_P(TerminalPasteTest, PicturePasteInATerminalWithAnAssistantBecomesCtrlV)
{
    focusTerminal();
    struct Case
    {
        const char *what;
        QMap<QString, QByteArray> contents;
        bool assistant;
        quint32 chord;
        TapDecision decision;
    };
    // A picture counts as PNG or TIFF, and only without text or files beside it. JPEG alone leaves
    // the chord as it is.
    const Case cases[] = {
        {"picture, assistant", {{PasteboardType::png, "p"}}, true, ctrl | shift, asCtrlV},
        {"TIFF, assistant", {{PasteboardType::tiff, "t"}}, true, ctrl | shift, asCtrlV},
        {"picture, no assistant", {{PasteboardType::png, "p"}}, false, ctrl | shift, pass},
        {"text, assistant", {{PasteboardType::png, "p"}, {PasteboardType::string, "t"}}, true, ctrl | shift,
            pass},
        {"files, assistant", {{PasteboardType::png, "p"}, {PasteboardType::fileURL, "f"}}, true, ctrl | shift,
            pass},
        {"JPEG only, assistant", {{PasteboardType::jpeg, "j"}}, true, ctrl | shift, pass},
        {"Ctrl+V already goes to the program", {{PasteboardType::png, "p"}}, true, ctrl, pass},
    };
    for (const Case &c : cases) {
        // The process list is rebuilt for each case, otherwise an assistant from an earlier one
        // would still be found.
        fake.fakeProcesses.processes.clear();
        if (c.assistant)
            runAssistant();
        fake.fakePasteboard.copyFromOtherApplication(c.contents);
        // Gives the polled pasteboard time to notice the copy before the paste is judged.
        fake.advance(0.5);
        // Both halves must get the same verdict, so that the terminal sees one consistent Ctrl+V.
        EXPECT_EQ(press(c.chord), std::pair(c.decision, c.decision)) << c.what;
    }
    // Another application in front: its chord is left alone.
    runAssistant();
    fake.fakePasteboard.copyFromOtherApplication({{PasteboardType::png, "p"}});
    focusEditor();
    fake.advance(0.5);
    EXPECT_EQ(press(ctrl), std::pair(pass, pass));
}

TEST_P(TerminalPasteTest, ScreenshotPasteIntoATerminal)
{
    focusTerminal();
    screenshotChord();
    press(ctrl | shift);
    paste.screenshotCopied();
    // Well past the short delay before a replay, so an empty list means the paste was given up and
    // is not merely late.
    fake.advance(1);
    EXPECT_TRUE(posted().isEmpty());

    runAssistant();
    screenshotChord();
    press(ctrl | shift);
    paste.screenshotCopied();
    fake.advance(1);
    EXPECT_EQ(posted(), Keystrokes({{V, ctrl}}));
}

TEST_P(TerminalPasteTest, TapFollowsTrust)
{
    EXPECT_TRUE(fake.fakeKeyTap.running);
    EXPECT_EQ(fake.fakeKeyTap.chords, (TapChords {V, {ctrl, ctrl | shift}}));
    fake.fakeAccessibility.trusted = false;
    // Withdrawn trust is noticed by a regular check about every 2 s: the tap still runs at 1.9 s
    // and has stopped by 2.1 s.
    fake.advance(1.9);
    EXPECT_TRUE(fake.fakeKeyTap.running);
    fake.advance(0.2);
    EXPECT_FALSE(fake.fakeKeyTap.running);

    fake.fakeAccessibility.trusted = true;
    // Does not wait for the next check: the tap is back without the clock moving.
    paste.accessibilityChanged();
    EXPECT_TRUE(fake.fakeKeyTap.running);

    // A tap that cannot be set up is tried again at the next check.
    paste.stopTap();
    fake.fakeKeyTap.failsToStart = true;
    paste.checkTrust();
    EXPECT_FALSE(paste.isTapRunning());
    // Failed starts count as well, so exactly one more attempt is expected after the next check.
    const int attempts = fake.fakeKeyTap.startCount;
    fake.fakeKeyTap.failsToStart = false;
    fake.advance(2.1);
    EXPECT_EQ(fake.fakeKeyTap.startCount, attempts + 1);
    EXPECT_TRUE(fake.fakeKeyTap.running);

    // A new layout moves the paste key, and the tap with it.
    fake.fakeKeyboardLayout.keys = {{47, u'v'}};
    // The keys were replaced without an announcement, so the watch is started again to read them.
    // The tap picks up key 47 at its next check.
    startKeyboardLayoutWatch();
    fake.advance(2);
    EXPECT_EQ(fake.fakeKeyTap.chords.keyCode, 47);
    // The layout watch is shared beyond this fixture; left alone, the moved paste key would carry
    // over into later tests.
    resetKeyboardLayoutWatchForTesting();
}

TEST_P(TerminalPasteTest, AfterQuitBeganNothingIsHeldOrChanged)
{
    focusTerminal();
    runAssistant();
    fake.advance(0.5);
    // With this mark, a terminal in front and an assistant running, the paste would otherwise be
    // held or rewritten. Once quitting has begun, neither may happen.
    screenshotChord();
    paste.setTerminating();
    EXPECT_EQ(press(ctrl | shift), std::pair(pass, pass));
    paste.stopTap();
    // Longer than the 2 s between checks, which would otherwise start the tap again, as trust is
    // still given.
    fake.advance(3);
    EXPECT_FALSE(fake.fakeKeyTap.running);
}

TEST_P(TerminalPasteTest, APasteJustAfterSwitchingIsJudgedAgainstTheNewWindowAndPause)
{
    runAssistant();
    fake.fakePasteboard.copyFromOtherApplication({{PasteboardType::png, "p"}});
    fake.advance(0.5);
    // The user switches to the terminal and pastes at once, long before the next check.
    fake.fakeWindowFocus.focused = FocusWindow {2, terminalPid, {QStringLiteral("xterm")}};
    RunningApplication terminal;
    terminal.processIdentifier = terminalPid;
    terminal.bundleIdentifier = QStringLiteral("xterm");
    fake.fakeWorkspace.activateApplication(terminal);
    EXPECT_EQ(press(ctrl | shift), std::pair(asCtrlV, asCtrlV));

    // Pausing is seen at once too: a paste after a screenshot chord is no longer held.
    ClipboardMonitor::setPaused(true);
    screenshotChord();
    // Pausing stops the holding but not the rewriting, so the picture still goes to the assistant
    // as Ctrl+V.
    EXPECT_EQ(press(ctrl | shift).first, asCtrlV);
    EXPECT_FALSE(paste.screenshotPending());
    ClipboardMonitor::setPaused(false);
}

TEST_P(TerminalPasteTest, AnIdleTapDoesNotAskForTheFocusedWindow)
{
    const int before = fake.fakeWindowFocus.focusQueries;
    // Spans some thirty regular checks, none of which may ask for the focused window.
    fake.advance(60);
    EXPECT_EQ(fake.fakeWindowFocus.focusQueries, before);
    // A switch of application is what makes it look.
    fake.fakeWorkspace.activateApplication(std::nullopt);
    EXPECT_EQ(fake.fakeWindowFocus.focusQueries, before + 1);
}

// Our own writes change what a paste brings as much as another program's copy does.
TEST_P(TerminalPasteTest, OwnWritesAreJudgedAsOtherCopiesAre)
{
    focusTerminal();
    runAssistant();
    FakePasteboard &pasteboard = fake.fakePasteboard;
    const auto ourPicture = [&pasteboard] {
        // As a copied screenshot, a picture picked from the history or a canvas copy is written.
        pasteboard.clearContents();
        pasteboard.setData("png", PasteboardType::png);
        // The TIFF is handed over as a provider and not as bytes, so both ways of writing are
        // covered.
        pasteboard.setDataProvider(PasteboardType::tiff, [] { return QByteArray("tiff"); });
    };
    const auto ourText = [&pasteboard] {
        pasteboard.clearContents();
        pasteboard.setString(QStringLiteral("picked text"));
    };
    const auto ourFiles = [&pasteboard] {
        pasteboard.clearContents();
        pasteboard.writeFileURLs({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))});
    };
    struct Case
    {
        const char *what;
        QMap<QString, QByteArray> before;
        std::function<void()> write;
        TapDecision decision;
    };
    // What was copied before always calls for the opposite decision, so a write of ours that went
    // unnoticed would show up as the wrong verdict.
    const Case cases[] = {
        {"text copied elsewhere, then our picture", {{PasteboardType::string, "t"}}, ourPicture, asCtrlV},
        {"a picture copied elsewhere, then our text", {{PasteboardType::png, "p"}}, ourText, pass},
        {"a picture copied elsewhere, then our files", {{PasteboardType::png, "p"}}, ourFiles, pass},
    };
    for (const Case &c : cases) {
        pasteboard.copyFromOtherApplication(c.before);
        // Lets the earlier copy be judged first, so that our write has an existing verdict to
        // overturn.
        fake.advance(0.5);
        c.write();
        fake.advance(0.5);
        EXPECT_EQ(press(ctrl | shift), std::pair(c.decision, c.decision)) << c.what;
    }
}
