/*
 * Describes the displays in the coordinates that fromNative makes of Qt's. mainScreenIndex returns
 * a place in the list that screens builds, so it relies on the primary screen coming first there.
 * flipBase gives the lower edge of the primary screen in Qt's coordinates.
 */
#include "platform/linux/qt_screens.h"

#include "platform/linux/x11_support.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <X11/Xlib.h>

QList<ScreenInfo> QtScreens::screens() const
{
    QList<QScreen *> qtScreens = QGuiApplication::screens();
    // The primary screen comes first, as the origin of screen coordinates.
    std::stable_partition(qtScreens.begin(), qtScreens.end(),
        [](QScreen *screen) { return screen == QGuiApplication::primaryScreen(); });
    QList<ScreenInfo> list;
    for (QScreen *screen : qtScreens)
        list.append({fromNative(screen->geometry()), fromNative(screen->availableGeometry())});
    return list;
}

int QtScreens::mainScreenIndex() const
{
    const QWindow *focused = QGuiApplication::focusWindow();
    // Without a focused window the primary screen is the main one, and screens puts it at 0; -1
    // means there is no screen.
    if (!focused || !focused->screen())
        return QGuiApplication::primaryScreen() ? 0 : -1;
    const QRectF frame = fromNative(focused->screen()->geometry());
    const QList<ScreenInfo> list = screens();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].frame == frame)
            return static_cast<int>(i);
    }
    return -1;
}

bool QtScreens::isCompositing() const
{
    Display *display = x11Display();
    if (!display)
        return false;
    // For screen 0 the name is _NET_WM_CM_S0, the selection a compositing manager owns while it
    // runs.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, name.constData(), False)) != None;
}

double QtScreens::flipBase() const
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return 0;
    const QRect geometry = primary->geometry();
    // QRect::bottom() would be one less: y 0 and height 1080 give 1080 here, not 1079.
    return geometry.y() + geometry.height();
}
