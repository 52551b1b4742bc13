#pragma once

#include "platform/window_focus.h"

// On X11: asks the window manager for the active window (or the server for the input
// focus when no manager runs) and gives the focus back the same way.
class X11WindowFocus : public WindowFocus
{
public:
    void remember() override;
    void restore() override;
    void forget() override { m_window = 0; }

private:
    unsigned long m_window = 0;
};
