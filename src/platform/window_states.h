#pragma once

class QWidget;

// Window-manager states of our own top-level windows. Changing them never re-creates the
// window, as toggling Qt's window flags on a shown window would.
class WindowStates
{
public:
    virtual ~WindowStates() = default;
    // Above the windows of other applications.
    virtual void setKeepAbove(QWidget *window, bool above) = 0;
    // Shown on every desktop.
    virtual void setOnAllDesktops(QWidget *window, bool all) = 0;
    // Onto the desktop the user looks at.
    virtual void moveToCurrentDesktop(QWidget *window) = 0;
};
