/*
 * Looks the connection up on each call; null without an application object.
 */
#include "platform/linux/x11_display.h"

#include <QGuiApplication>

Display *X11Display::get()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}
