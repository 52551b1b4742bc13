/*
 * Runs the real X11 key tap and process table beneath the terminal paste logic and checks which
 * chord a window of another process receives. A chord goes from xdotool through the tap to the
 * paste logic, which lets it pass, changes it or holds it; the target then prints what arrived and
 * the tests compare those lines. The clipboard is filled and the target focused before the chord
 * is pressed, because the paste logic is told of both through its refresh calls.
 */
#include "history-panel/terminal_paste.h"
#include "history/picture_fixtures.h"
#include "platform/linux/proc_process_table.h"
#include "platform/linux/x11_key_tap.h"
#include "test_support.h"
#include "x11/x11_fixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class KeyTapX11 : public X11Fixture
{
protected:
    KeyTapX11()
    {
        // The real tap and process table replace the fakes before paste.start().
        fake.keyTap = &tap;
        fake.processes = &processes;
        fake.fakeAccessibility.trusted = true;
        startKeyboardLayoutWatch();
        paste.start();
        // Keys pressed before the tap watches would be missed. This is an EXPECT because ASSERT
        // returns from the function, which a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitFor([this] { return tap.isWatching(); }, 5000));
    }

    void focusOn(PasteTarget &target)
    {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(target.focus());
        paste.refreshFrontApp();
    }

    // A picture and nothing else on the clipboard, offered by xclip.
    void copyPictureOnly()
    {
        // Whatever an earlier test left there must not satisfy the wait below.
        pasteboard.clearContents();
        const QString file = scratch.filePath(QStringLiteral("shot.png"));
        ASSERT_TRUE(TestSupport::writeFile(file, PictureFixtures::png(4, 4)));
        // The shell puts xclip in the background and exits, while xclip stays alive to hand over
        // the picture; an X selection lasts only as long as its owner.
        ASSERT_TRUE(run(QStringLiteral("sh"),
            {QStringLiteral("-c"),
                QStringLiteral("xclip -selection clipboard -t image/png -i '%1' "
                               ">/dev/null 2>&1 &")
                    .arg(file)}));
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return pasteboard.types().contains(PasteboardType::png); }, 5000))
            << pasteboard.types().join(QLatin1Char(' ')).toStdString();
        ASSERT_FALSE(pasteboard.types().contains(PasteboardType::string));
        paste.refreshPasteboardKind();
    }

    // A program whose process is named "claude", for the terminal to run.
    QString assistantProgram()
    {
        const QString program = scratch.filePath(QStringLiteral("claude"));
        // Linux names a process after its executable file, so a renamed copy of sleep is enough.
        // The target starts it with the argument 60, which keeps it alive during the test.
        QFile::copy(QStringLiteral("/bin/sleep"), program);
        QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
        return program;
    }

    QTemporaryDir scratch;
    ProcProcessTable processes;
    X11KeyTap tap {clock, poster};
    // Declared last and so destroyed first, while the tap and the process table still exist.
    TerminalPaste paste;
};

} // namespace

TEST_F(KeyTapX11, PasteChordPassesUnchangedWhenNothingIsPending)
{
    PasteTarget target({});
    focusOn(target);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")}));
    EXPECT_TRUE(target.waitForLine(QStringLiteral("ctrl+v")));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+v")}));
    EXPECT_TRUE(target.waitForLine(QStringLiteral("ctrl+shift+v")));
}

TEST_F(KeyTapX11, PicturePasteInATerminalRunningAnAssistantArrivesAsCtrlV)
{
    copyPictureOnly();
    PasteTarget terminal(
        {QStringLiteral("-name"), QStringLiteral("xterm"), QStringLiteral("-child"), assistantProgram()});
    // The terminal starts its child a moment after its window appears.
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            return run(QStringLiteral("pgrep"), {QStringLiteral("-x"), QStringLiteral("claude")});
        },
        5000));
    // Focusing comes after the wait, so that the child already runs when refreshFrontApp() is
    // called.
    focusOn(terminal);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+v")}));
    EXPECT_TRUE(terminal.waitForLine(QStringLiteral("ctrl+v")));
    // The target prints each chord it receives, so this shows that the pressed chord was replaced
    // and not merely followed by another.
    EXPECT_FALSE(terminal.lines().contains(QStringLiteral("ctrl+shift+v")));
    // The keyboard is the user's again: a plain chord afterwards arrives as pressed.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+v")}));
    EXPECT_TRUE(terminal.waitForLine(QStringLiteral("ctrl+alt+v")));
}

TEST_F(KeyTapX11, TerminalWithoutAssistantGetsItsChordUnchanged)
{
    copyPictureOnly();
    PasteTarget terminal({QStringLiteral("-name"), QStringLiteral("xterm")});
    focusOn(terminal);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+v")}));
    EXPECT_TRUE(terminal.waitForLine(QStringLiteral("ctrl+shift+v")));
    EXPECT_FALSE(terminal.lines().contains(QStringLiteral("ctrl+v")));
}

TEST_F(KeyTapX11, PasteAfterTheScreenshotKeyWaitsForTheScreenshot)
{
    int waits = 0;
    paste.setHooks({[] { return true; }, [&waits] { ++waits; }, {}});
    PasteTarget target({});
    focusOn(target);
    // Print is only observed, never held: nothing here grabs it, as a desktop would.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Print")}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return paste.screenshotPending(); }, 5000));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")}));
    ASSERT_TRUE(QTest::qWaitFor([&waits] { return waits == 1; }, 5000));
    // Time for a chord that slipped through to be printed; its absence cannot be awaited.
    QTest::qWait(200);
    EXPECT_FALSE(target.lines().contains(QStringLiteral("ctrl+v")));

    fake.notificationCenter.post(Notifications::screenshotCopied);
    EXPECT_TRUE(target.waitForLine(QStringLiteral("ctrl+v")));
    // Exactly one: the held paste is delivered once, not both replayed and passed on.
    EXPECT_EQ(target.lines().count(QStringLiteral("ctrl+v")), 1);
}

TEST_F(KeyTapX11, KeysTypedWhileAPasteIsHeldReachTheTargetInOrder)
{
    paste.setHooks({[] { return true; }, {}, {}});
    PasteTarget target({});
    focusOn(target);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Print")}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return paste.screenshotPending(); }, 5000));
    // The paste is held for the screenshot while the user goes on typing, V still down.
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+v")}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return paste.isPasteWaiting(); }, 5000));
    // Control goes up before the letters, since the target prints "key" lines only for text typed
    // without it.
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("a"), QStringLiteral("b")}));
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("v")}));
    ASSERT_TRUE(target.waitForLine(QStringLiteral("key b")));
    const QStringList lines = target.lines();
    // Adjacent lines, such as 3 and 4, show that the order was kept and that the held V typed
    // nothing in between.
    EXPECT_EQ(lines.indexOf(QStringLiteral("key a")) + 1, lines.indexOf(QStringLiteral("key b")));
    EXPECT_FALSE(lines.contains(QStringLiteral("ctrl+v")));
    // The keyboard is the user's again.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("c")}));
    EXPECT_TRUE(target.waitForLine(QStringLiteral("key c")));
}
