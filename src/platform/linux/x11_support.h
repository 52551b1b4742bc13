#pragma once

#include <QtGlobal>

typedef struct _XDisplay Display;

// The application's X11 connection; null when Qt does not run on X11 (Wayland, offscreen).
Display *x11Display();

// Catches the X errors of the requests made while it lives, instead of Xlib's default
// handler, which ends the process: foreign windows can vanish between two requests and
// another client may hold a key combination.
class X11ErrorTrap
{
public:
    explicit X11ErrorTrap(Display *display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap &) = delete;
    X11ErrorTrap &operator=(const X11ErrorTrap &) = delete;

    // Waits for the server to answer every request so far; the first error code, 0 for none.
    int sync();

private:
    Display *m_display;
};

// CarbonModifier masks to X11 modifier state and back: Control, Alt (Mod1), Shift, Super (Mod4).
unsigned int x11ModifierMask(quint32 carbon);
quint32 carbonModifierMask(unsigned int state);
