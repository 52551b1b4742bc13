#include "app/clip_item.h"
#include "x11/x11_fixture.h"

#include <QWidget>

namespace {

// The paste target runs as another process and reports what reached it.
class PasteTarget
{
public:
    explicit PasteTarget(const QStringList &arguments)
    {
        m_process.start(QStringLiteral(PASTE_TARGET), arguments);
        const bool ready = QTest::qWaitFor([this] { return !readyLine().isEmpty(); }, 10000);
        if (!ready) {
            ADD_FAILURE() << "paste target did not start: " << m_process.readAllStandardError().constData();
            return;
        }
        m_window = readyLine().section(QLatin1Char(' '), 1).toULongLong();
    }
    ~PasteTarget()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    quint64 window() const { return m_window; }
    bool waitForLine(const QString &line)
    {
        return QTest::qWaitFor([&] { return readLines().contains(line); }, 5000);
    }
    const QStringList &readLines()
    {
        while (m_process.canReadLine())
            m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
        return m_lines;
    }

private:
    QString readyLine()
    {
        for (const QString &line : readLines()) {
            if (line.startsWith(QStringLiteral("ready ")))
                return line;
        }
        return {};
    }

    QProcess m_process;
    QStringList m_lines;
    quint64 m_window = 0;
};

class PasteX11 : public X11Fixture
{
protected:
    // The user works in the target, opens the panel (which takes the focus) and picks a text.
    void pickTextFrom(PasteTarget &target, const QString &text)
    {
        ASSERT_NE(target.window(), 0u);
        ASSERT_TRUE(xdotool(
            {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(target.window())}));
        rememberPasteTarget();
        panel.show();
        panel.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
        ClipItem item;
        item.kind = ClipKind::Text;
        item.text = text;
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
    EXPECT_FALSE(target.readLines().contains(QStringLiteral("ctrl+shift+v")));
}

TEST_F(PasteX11, AltStillHeldFromTheHotKeyDoesNotReachTheTarget)
{
    PasteTarget target({});
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("alt")}));
    pickTextFrom(target, QStringLiteral("plain"));
    EXPECT_TRUE(target.waitForLine(QStringLiteral("text plain")));
    EXPECT_TRUE(target.readLines().contains(QStringLiteral("ctrl+v")));
    EXPECT_FALSE(target.readLines().contains(QStringLiteral("ctrl+alt+v")));
    xdotool({QStringLiteral("keyup"), QStringLiteral("alt")});
}

TEST_F(PasteX11, ATerminalGetsItsPasteChord)
{
    PasteTarget terminal({QStringLiteral("-name"), QStringLiteral("xterm")});
    pickTextFrom(terminal, QStringLiteral("ls -la"));
    EXPECT_TRUE(terminal.waitForLine(QStringLiteral("ctrl+shift+v")));
    EXPECT_TRUE(terminal.waitForLine(QStringLiteral("text ls -la")));
}
