#pragma once

#include "platform/window_states.h"

// EWMH states: written into _NET_WM_STATE before a window is mapped (the window manager
// reads it when it takes the window), asked of the window manager by client message after.
class X11WindowStates : public WindowStates
{
public:
    void setAbove(QWindow *window, bool on) override;
    void setOnAllDesktops(QWindow *window, bool on) override;
    void moveToCurrentDesktop(QWindow *window) override;

private:
    // The desktop number that stands for all of them.
    static constexpr long allDesktops = 0xFFFFFFFF;
    static void setState(QWindow *window, const char *state, bool on);
    static void setDesktop(QWindow *window, long desktop);
};
