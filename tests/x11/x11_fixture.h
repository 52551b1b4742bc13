/*
 * Runs real X11 and Qt backends behind a fake platform, with outside programs as the other side.
 * The constructor plugs the backends into the fake, and the destructor clears the shared
 * application state again. A test usually starts a PasteTarget, gives it the focus through
 * xdotool, and waits for the lines the target prints. Those lines are read only when asked for,
 * inside waits that keep the Qt event loop turning.
 */
#pragma once

#include "app/app_state.h"
#include "history-panel/paste_keystroke.h"
#include "history/history_store.h"
#include "history/paste_key_code.h"
#include "platform/fake/fake_platform.h"
#include "platform/linux/qt_main_queue.h"
#include "platform/linux/qt_pasteboard.h"
#include "platform/linux/system_clock.h"
#include "platform/linux/x11_hot_key_center.h"
#include "platform/linux/x11_key_poster.h"
#include "platform/linux/x11_keyboard_layout.h"
#include "platform/linux/x11_window_focus.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

// The X11 backends on the test's own connection, the rest faked; time runs for real here,
// since the outside clients do.
class X11Fixture : public ::testing::Test
{
protected:
    X11Fixture()
    {
        HistoryStore::resetDataFolderForTesting();
        fake.clock = &clock;
        fake.mainQueue = &mainQueue;
        fake.hotKeys = &hotKeys;
        fake.keyboardLayout = &layout;
        fake.keyPoster = &poster;
        fake.windowFocus = &focus;
        fake.pasteboard = &pasteboard;
    }
    // The body runs before any member is destroyed, so the shared state is reset while the
    // backends the fake points to still exist.
    ~X11Fixture() override
    {
        AppState::resetShared();
        resetKeyboardLayoutWatchForTesting();
        resetPasteTargetForTesting();
    }

    static bool run(const QString &program, const QStringList &arguments)
    {
        // Blocks until the program ends. A program that cannot start or crashes gives a negative
        // code, so it counts as false too.
        return QProcess::execute(program, arguments) == 0;
    }
    static bool xdotool(const QStringList &arguments) { return run(QStringLiteral("xdotool"), arguments); }

    // A window of another process (paste_target.cpp) that reports the chords and text reaching it.
    class PasteTarget
    {
    public:
        explicit PasteTarget(const QStringList &arguments)
        {
            m_process.start(QStringLiteral(PASTE_TARGET), arguments);
            // lines() is called for its side effect: it reads the "ready" line that sets m_window.
            // On a timeout the failure is recorded but the object lives on with window 0, and
            // focus() then returns false.
            if (!QTest::qWaitFor([this] { return (lines(), m_window != 0); }, 10000))
                ADD_FAILURE() << "paste target did not start: "
                              << m_process.readAllStandardError().constData();
        }
        ~PasteTarget()
        {
            m_process.terminate();
            if (!m_process.waitForFinished(3000))
                m_process.kill();
        }

        quint64 window() const { return m_window; }
        // Gives the target the keyboard focus, as the user working in it would.
        [[nodiscard]] bool focus() const
        {
            return m_window != 0
                && xdotool(
                    {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(m_window)});
        }
        bool waitForLine(const QString &line)
        {
            // Looks through all lines so far, so one that came before the call satisfies it at
            // once.
            return QTest::qWaitFor([&] { return lines().contains(line); }, 5000);
        }
        // The lines reported so far.
        const QStringList &lines()
        {
            // Takes whole lines only; a half-arrived one stays buffered for the next call.
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line.startsWith(QStringLiteral("ready ")))
                    m_window = line.section(QLatin1Char(' '), 1).toULongLong();
                m_lines.append(line);
            }
            return m_lines;
        }

    private:
        QProcess m_process;
        QStringList m_lines;
        quint64 m_window = 0;
    };

    FakePlatform fake;
    SystemClock clock;
    QtMainQueue mainQueue;
    X11HotKeyCenter hotKeys;
    X11KeyboardLayout layout;
    // Needs `clock` declared above it, since members are built in order of declaration.
    X11KeyPoster poster {clock};
    X11WindowFocus focus;
    QtPasteboard pasteboard;
};
