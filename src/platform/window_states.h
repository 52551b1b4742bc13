#pragma once

class QWindow;

// Window-manager states of our own top-level windows: above the others, on every desktop,
// moved to the desktop in view. Qt's window flags would do the first two only by
// unmapping a shown window, so these go to the window manager directly.
class WindowStates
{
public:
    virtual ~WindowStates() = default;
    // Both take effect on a window not yet shown (when it is mapped) and on a shown one.
    virtual void setAbove(QWindow *window, bool on) = 0;
    virtual void setOnAllDesktops(QWindow *window, bool on) = 0;
    virtual void moveToCurrentDesktop(QWindow *window) = 0;
};
