/*
 * Sets m_trusted when there is an X display whose server offers the XTest extension, which lets a
 * client send synthetic input.
 */
#include "platform/linux/x11_accessibility_trust.h"

#include "platform/linux/x11_support.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

X11AccessibilityTrust::X11AccessibilityTrust()
{
    Display *display = x11Display();
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    m_trusted = display && XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor);
}
