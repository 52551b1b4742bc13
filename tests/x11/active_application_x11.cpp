/*
 * Follows the frontmost application through the active window named on the X root window. The test
 * plays the window manager: it sets the property, then runs the event loop until the observer
 * reports. It first activates a window of another process, then one of its own, and compares the
 * result with this application's description.
 */
#include "platform/linux/linux_workspace.h"
#include "platform/linux/proc_process_table.h"
#include "platform/linux/x11_active_application.h"
#include "platform/linux/x11_support.h"
#include "x11_fixture.h"

#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

class ActiveApplicationX11 : public X11Fixture
{
protected:
    // Names the active window on the root window, as a window manager does.
    static void setActiveWindow(quint64 window)
    {
        Display *dpy = x11Display();
        const auto value = static_cast<unsigned long>(window);
        // Xlib takes 32-bit format data as an array of long, even where long has 64 bits, hence
        // the type of value.
        XChangeProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False), XA_WINDOW,
            32, PropModeReplace, reinterpret_cast<const unsigned char *>(&value), 1);
        // Sends the buffered request now, so the waits that follow have something to receive.
        XFlush(dpy);
    }

    ProcProcessTable processes;
};

} // namespace

TEST_F(ActiveApplicationX11, OurOwnActiveWindowMakesThisApplicationFrontmost)
{
    X11ActiveApplication active(processes, LinuxWorkspace::self());
    QList<std::optional<RunningApplication>> seen;
    QObject context;
    active.observe(&context, [&seen](const std::optional<RunningApplication> &app) { seen.append(app); });

    PasteTarget other({});
    ASSERT_NE(other.window(), 0u);
    setActiveWindow(other.window());
    // Waiting runs the event loop, which is what lets the property change arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 5000));
    ASSERT_TRUE(active.frontmost());
    EXPECT_NE(active.frontmost()->processIdentifier, QCoreApplication::applicationPid());

    // A copy made in the panel's search field comes from this application, not the one before.
    QWidget own;
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    setActiveWindow(own.winId());
    // Exactly two reports: one for each window made active.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, 5000));
    EXPECT_EQ(seen.last(), LinuxWorkspace::self());
    EXPECT_EQ(active.frontmost(), LinuxWorkspace::self());
    EXPECT_EQ(active.frontmost()->localizedName, QStringLiteral("Tavelko"));
}
