#pragma once

#include "platform/window_states.h"

typedef struct _XDisplay Display;

// EWMH: _NET_WM_STATE ABOVE and STICKY, written into the property while the window is not
// mapped and asked of the window manager once it is; _NET_WM_DESKTOP for the desktop.
// Does nothing off X11.
class X11WindowStates : public WindowStates
{
public:
    X11WindowStates();

    void setKeepAbove(QWidget *window, bool above) override;
    void setOnAllDesktops(QWidget *window, bool all) override;
    void moveToCurrentDesktop(QWidget *window) override;

private:
    void setState(QWidget *window, const char *state, bool on);
    void sendToRoot(unsigned long window, const char *message, long l0, long l1, long l2);
    unsigned long atom(const char *name) const;

    Display *m_display = nullptr;
};
