/*
 * Plays a whole pick from the history: a target window has the focus, a panel takes it over, and
 * the picked text must still be pasted into the target. The target prints the chord and then the
 * clipboard text, so the tests can check both.
 */
#include "history/clip_item.h"
#include "x11/x11_fixture.h"

#include <QWidget>

namespace {

class PasteX11 : public X11Fixture
{
protected:
    // The user works in the target, opens the panel (which takes the focus) and picks a text.
    void pickTextFrom(PasteTarget &target, const QString &text)
    {
        ASSERT_TRUE(target.focus());
        // The target must be remembered before the panel shows, as the panel then becomes the
        // active window.
        rememberPasteTarget();
        panel.show();
        panel.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
        ClipItem item;
        item.kind = ClipKind::Text;
        item.text = text;
        // The clipboard is filled before the keystroke because the target reads it as soon as the
        // chord arrives.
        store.writeToPasteboard(item);
        postPasteKeystroke(false);
    }

    HistoryStore store;
    QWidget panel;
};

} // namespace

TEST_F(PasteX11, APickedTextIsPastedIntoTheWindowTheUserWorkedIn)
{
    PasteTarget target({});
    pickTextFrom(target, QStringLiteral("hello from the history"));
    EXPECT_TRUE(target.waitForLine(QStringLiteral("ctrl+v")));
    EXPECT_TRUE(target.waitForLine(QStringLiteral("text hello from the history")));
    EXPECT_FALSE(target.lines().contains(QStringLiteral("ctrl+shift+v")));
}

TEST_F(PasteX11, AltStillHeldFromTheHotKeyDoesNotReachTheTarget)
{
    PasteTarget target({});
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("alt")}));
    pickTextFrom(target, QStringLiteral("plain"));
    EXPECT_TRUE(target.waitForLine(QStringLiteral("text plain")));
    EXPECT_TRUE(target.lines().contains(QStringLiteral("ctrl+v")));
    EXPECT_FALSE(target.lines().contains(QStringLiteral("ctrl+alt+v")));
    // The checks above are EXPECTs, so a failed one still gets here; otherwise Alt would stay down
    // on the server for later tests.
    xdotool({QStringLiteral("keyup"), QStringLiteral("alt")});
}

TEST_F(PasteX11, ATerminalGetsItsPasteChord)
{
    PasteTarget terminal({QStringLiteral("-name"), QStringLiteral("xterm")});
    pickTextFrom(terminal, QStringLiteral("ls -la"));
    EXPECT_TRUE(terminal.waitForLine(QStringLiteral("ctrl+shift+v")));
    EXPECT_TRUE(terminal.waitForLine(QStringLiteral("text ls -la")));
}
