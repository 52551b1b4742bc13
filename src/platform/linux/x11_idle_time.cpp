/*
 * Asks the X server how long input has been idle, giving nothing when the display, the extension,
 * the allocation or the query fails.
 */
#include "platform/linux/x11_idle_time.h"

#include "platform/linux/x11_support.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

std::optional<double> X11IdleTime::secondsSinceLastInput() const
{
    Display *display = x11Display();
    int eventBase = 0;
    int errorBase = 0;
    if (!display || !XScreenSaverQueryExtension(display, &eventBase, &errorBase))
        return std::nullopt;
    XScreenSaverInfo *info = XScreenSaverAllocInfo();
    if (!info)
        return std::nullopt;
    std::optional<double> seconds;
    // The server counts milliseconds: 2500 becomes 2.5 seconds.
    if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), info))
        seconds = static_cast<double>(info->idle) / 1000.0;
    XFree(info);
    return seconds;
}
