#include "platform/linux/x11_support.h"

#include "platform/key_positions.h"

#include <QGuiApplication>
#include <X11/Xlib.h>

namespace {
int firstError = 0;
int depth = 0;
XErrorHandler previousHandler = nullptr;

int recordError(Display *, XErrorEvent *event)
{
    if (firstError == 0)
        firstError = event->error_code;
    return 0;
}
} // namespace

Display *x11Display()
{
    auto *application = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return application ? application->display() : nullptr;
}

X11ErrorTrap::X11ErrorTrap(Display *display)
    : m_display(display)
{
    XSync(m_display, False);
    if (depth++ == 0) {
        firstError = 0;
        previousHandler = XSetErrorHandler(recordError);
    }
}

X11ErrorTrap::~X11ErrorTrap()
{
    XSync(m_display, False);
    if (--depth == 0)
        XSetErrorHandler(previousHandler);
}

int X11ErrorTrap::sync()
{
    XSync(m_display, False);
    const int error = firstError;
    firstError = 0;
    return error;
}

unsigned int x11ModifierMask(quint32 carbon)
{
    unsigned int mask = 0;
    if (carbon & CarbonModifier::controlKey)
        mask |= ControlMask;
    if (carbon & CarbonModifier::optionKey)
        mask |= Mod1Mask;
    if (carbon & CarbonModifier::shiftKey)
        mask |= ShiftMask;
    if (carbon & CarbonModifier::cmdKey)
        mask |= Mod4Mask;
    return mask;
}

quint32 carbonModifierMask(unsigned int state)
{
    quint32 mask = 0;
    if (state & ControlMask)
        mask |= CarbonModifier::controlKey;
    if (state & Mod1Mask)
        mask |= CarbonModifier::optionKey;
    if (state & ShiftMask)
        mask |= CarbonModifier::shiftKey;
    if (state & Mod4Mask)
        mask |= CarbonModifier::cmdKey;
    return mask;
}
