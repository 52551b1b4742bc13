#include "app/app_state.h"
#include "history-panel/history_panel_controller.h"
#include "history-panel/panel_model.h"
#include "history/history_store.h"
#include "history/hot_key.h"
#include "history/paste_key_code.h"
#include "platform/fake/fake_platform.h"
#include "platform/linux/qt_pointer.h"
#include "platform/linux/qt_screens.h"
#include "platform/linux/x11_accessibility_trust.h"
#include "platform/linux/x11_hot_key_center.h"
#include "platform/linux/x11_keyboard_layout.h"
#include "platform/linux/x11_window_focus.h"
#include "ui/floating_panel.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString xdotool(const QStringList &arguments)
{
    return run(QStringLiteral("xdotool"), arguments);
}

// The real screens and focus of the X server, the rest faked.
class HistoryPanelX11Test : public ::testing::Test
{
protected:
    HistoryPanelX11Test()
    {
        fake.screens = &screens;
        fake.pointer = &pointer;
        fake.windowFocus = &focus;
        fake.accessibility = &trust;
        other.start(QStringLiteral("xmessage"),
            {QStringLiteral("-geometry"), QStringLiteral("+40+40"), QStringLiteral("other window")});
        // Its toolkit sets no process id on the window; its class names it.
        otherWindow
            = xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--classname"), QStringLiteral("xmessage")})
                  .section(QLatin1Char('\n'), 0, 0);
    }
    ~HistoryPanelX11Test() override
    {
        controller.close();
        other.kill();
        other.waitForFinished();
    }

    QString focusedWindow() const { return xdotool({QStringLiteral("getwindowfocus")}); }
    QString panelWindow() const { return QString::number(controller.panel().winId()); }

    FakePlatform fake;
    QtScreens screens;
    QtPointer pointer;
    X11WindowFocus focus;
    X11AccessibilityTrust trust;
    HistoryStore store;
    HistoryPanelController controller {store, {}};
    QProcess other;
    QString otherWindow;
};

} // namespace

TEST_F(HistoryPanelX11Test, TakesTheKeyboardAndHandsItBackOnEscape)
{
    ASSERT_FALSE(otherWindow.isEmpty());
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), otherWindow});
    ASSERT_EQ(focusedWindow(), otherWindow);

    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("900"),
        QStringLiteral("500")});
    controller.show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return controller.panel().isActiveWindow(); }, 5000));
    EXPECT_EQ(focusedWindow(), panelWindow());
    // Centred on the 1280 x 800 screen, its top 12 % of the height down.
    // No compositing manager: the panel is cut to its rounded shape.
    EXPECT_FALSE(controller.panel().mask().isEmpty());

    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(QTest::qWaitFor([this] { return !controller.panel().isVisible(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([this] { return focusedWindow() == otherWindow; }, 5000));
}

TEST_F(HistoryPanelX11Test, LeavesTheFocusWhereTheUserClicked)
{
    ASSERT_FALSE(otherWindow.isEmpty());
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), otherWindow});
    controller.show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return controller.panel().isActiveWindow(); }, 5000));
    QWidget elsewhere;
    elsewhere.setGeometry(1000, 600, 100, 100);
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(elsewhere.winId())});
    ASSERT_TRUE(QTest::qWaitFor([this] { return !controller.panel().isVisible(); }, 5000));
    EXPECT_EQ(focusedWindow(), QString::number(elsewhere.winId()));
}

namespace {

// A window manager that hands the focus around through _NET_ACTIVE_WINDOW, running while this
// lives. A test can hold it still for a while, as a busy machine does.
class WindowManager
{
public:
    WindowManager()
    {
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        m_managing = QTest::qWaitFor(
            [] {
                return run(
                    QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTED")})
                    .contains(QStringLiteral("_NET_ACTIVE_WINDOW"));
            },
            10000);
    }
    ~WindowManager()
    {
        resume();
        m_process.terminate();
        m_process.waitForFinished();
    }

    bool managing() const { return m_managing; }
    void pause()
    {
        ::kill(pid_t(m_process.processId()), SIGSTOP);
        m_paused = true;
    }
    void resume()
    {
        if (m_paused)
            ::kill(pid_t(m_process.processId()), SIGCONT);
        m_paused = false;
    }

private:
    QProcess m_process;
    bool m_managing = false;
    bool m_paused = false;
};

class HistoryPanelWindowManagerTest : public HistoryPanelX11Test
{
protected:
    WindowManager manager;
};

} // namespace

TEST_F(HistoryPanelWindowManagerTest, HandsTheKeyboardBackThroughTheManager)
{
    ASSERT_TRUE(manager.managing());
    ASSERT_FALSE(otherWindow.isEmpty());
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), otherWindow});
    ASSERT_TRUE(QTest::qWaitFor([this] { return focusedWindow() == otherWindow; }, 5000));

    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("900"),
        QStringLiteral("500")});
    controller.show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return controller.panel().isActiveWindow(); }, 5000));
    // The manager reparents the panel; its position arrives with a later configure event.
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return controller.panel().geometry().topLeft() == QPoint(400, 96); }, 5000));

    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(QTest::qWaitFor([this] { return !controller.panel().isVisible(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([this] { return focusedWindow() == otherWindow; }, 5000));
}

namespace {

// The panel opened and closed by the history shortcut, as a user does it.
class HistoryPanelShortcutTest : public HistoryPanelX11Test
{
protected:
    HistoryPanelShortcutTest()
    {
        fake.hotKeys = &hotKeys;
        fake.keyboardLayout = &layout;
        AppState::shared().setHotKeyActions([this] { controller.toggle(); }, [] {});
        AppState::shared().registerHotKeys();
    }
    ~HistoryPanelShortcutTest() override
    {
        AppState::resetShared();
        resetKeyboardLayoutWatchForTesting();
    }

    // Types the keys with the event loop running, so each reaches the application when it
    // would in use, however close together.
    void type(const QStringList &arguments)
    {
        QProcess typing;
        typing.start(QStringLiteral("xdotool"), arguments);
        ASSERT_TRUE(QTest::qWaitFor([&typing] { return typing.state() == QProcess::NotRunning; }, 10000));
    }
    bool shownWithTheKeyboard()
    {
        return QTest::qWaitFor(
            [this] { return controller.panel().isVisible() && focusedWindow() == panelWindow(); }, 5000);
    }

    X11HotKeyCenter hotKeys;
    X11KeyboardLayout layout;
};

} // namespace

// Escape pressed and the shortcut pressed again at once reopen the panel; Escape then closes
// it, however quickly the two came.
TEST_F(HistoryPanelShortcutTest, EscapeClosesAPanelReopenedAtOnce)
{
    ASSERT_TRUE(AppState::shared().hotKey()->isRegistered());
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), otherWindow});
    type({QStringLiteral("key"), QStringLiteral("alt+v")});
    ASSERT_TRUE(shownWithTheKeyboard());
    for (const int delay : {10, 20, 25, 30, 50}) {
        type({QStringLiteral("key"), QStringLiteral("--delay"), QString::number(delay),
            QStringLiteral("Escape"), QStringLiteral("alt+v")});
        ASSERT_TRUE(shownWithTheKeyboard()) << delay << " ms";
        type({QStringLiteral("key"), QStringLiteral("Escape")});
        EXPECT_TRUE(QTest::qWaitFor([this] { return !controller.panel().isVisible(); }, 5000))
            << delay << " ms";
        if (controller.panel().isVisible())
            controller.close();
        type({QStringLiteral("key"), QStringLiteral("alt+v")});
        ASSERT_TRUE(shownWithTheKeyboard()) << delay << " ms";
    }
}

// A panel reopened at once closes when the user goes to another window, as any panel does.
TEST_F(HistoryPanelShortcutTest, LeavingAPanelReopenedAtOnceClosesIt)
{
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), otherWindow});
    type({QStringLiteral("key"), QStringLiteral("alt+v")});
    ASSERT_TRUE(shownWithTheKeyboard());
    type({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("Escape"),
        QStringLiteral("alt+v")});
    ASSERT_TRUE(shownWithTheKeyboard());
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), otherWindow});
    EXPECT_TRUE(QTest::qWaitFor([this] { return !controller.panel().isVisible(); }, 5000));
}

namespace {

class HistoryPanelShortcutWindowManagerTest : public HistoryPanelShortcutTest
{
protected:
    WindowManager manager;
};

// What else keeps the machine busy while the user presses Escape and then the shortcut.
enum class Busy {
    Nothing,
    // The application: both keys wait until it gets back to its events.
    Application,
    // The window manager: it gives the panel the keyboard only after the toolkit stopped waiting
    // for a focus-in on the focus-out the Escape caused.
    WindowManager,
};

} // namespace

// Escape, then the shortcut 20 to 50 ms later: the panel shows again and stays until the user
// leaves it, however busy the machine. The business is made here, not waited for.
TEST_F(HistoryPanelShortcutWindowManagerTest, APanelShownAgainAfterEscapeStays)
{
    ASSERT_TRUE(manager.managing());
    ASSERT_TRUE(AppState::shared().hotKey()->isRegistered());
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), otherWindow});
    type({QStringLiteral("key"), QStringLiteral("alt+v")});
    ASSERT_TRUE(shownWithTheKeyboard());
    for (const Busy busy : {Busy::Nothing, Busy::Application, Busy::WindowManager}) {
        for (const int delay : {20, 30, 40, 50}) {
            const QString keys = QStringLiteral("%1 ms, busy %2").arg(delay).arg(int(busy));
            const int openings = controller.model().openCount();
            const QStringList escapeThenShortcut {QStringLiteral("key"), QStringLiteral("--delay"),
                QString::number(delay), QStringLiteral("Escape"), QStringLiteral("alt+v")};
            if (busy == Busy::WindowManager)
                manager.pause();
            if (busy == Busy::Application)
                xdotool(escapeThenShortcut); // waits for the typing without taking any event
            else
                type(escapeThenShortcut);
            EXPECT_TRUE(QTest::qWaitFor([&] { return controller.model().openCount() == openings + 1; }, 5000))
                << qPrintable(keys);
            if (busy == Busy::WindowManager) {
                // The earlier showing's focus-out, with no focus-in after it, is taken as the
                // keyboard gone; the user did not leave the panel shown since.
                EXPECT_TRUE(QTest::qWaitFor([] { return QGuiApplication::focusWindow() == nullptr; }, 5000))
                    << qPrintable(keys);
                EXPECT_TRUE(controller.panel().isVisible()) << qPrintable(keys);
                manager.resume();
            }
            EXPECT_TRUE(shownWithTheKeyboard()) << qPrintable(keys);
            EXPECT_TRUE(QTest::qWaitFor([this] { return controller.panel().isActiveWindow(); }, 5000))
                << qPrintable(keys);
            if (!controller.panel().isVisible()) {
                type({QStringLiteral("key"), QStringLiteral("alt+v")});
                ASSERT_TRUE(shownWithTheKeyboard());
            }
        }
    }
    // Escape gives the keyboard back to the window that had it before the first showing.
    type({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(QTest::qWaitFor([this] { return !controller.panel().isVisible(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([this] { return focusedWindow() == otherWindow; }, 5000));
    // Shown again at once and left for another window, it closes.
    type({QStringLiteral("key"), QStringLiteral("alt+v")});
    ASSERT_TRUE(shownWithTheKeyboard());
    type({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("Escape"),
        QStringLiteral("alt+v")});
    ASSERT_TRUE(shownWithTheKeyboard());
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), otherWindow});
    EXPECT_TRUE(QTest::qWaitFor([this] { return !controller.panel().isVisible(); }, 5000));
}
