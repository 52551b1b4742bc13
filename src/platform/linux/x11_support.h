#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

typedef struct _XDisplay Display;

// The application's X11 connection; null when Qt does not run on X11 (Wayland, offscreen).
Display *x11Display();
// From now on a lost display ends the process at once, wherever a call meets the loss.
void leaveWhenDisplayLost();
// Whether the server has XFixes, which announces each new owner of a selection.
bool hasXFixes(Display *display);
// The name the connection was opened with, for another connection to the same server.
QByteArray displayName(Display *display);

// Xlib's error handler is one for the whole process, and its default ends the process. One
// handler, installed at the first watch and kept, notes the first error of each watched
// connection and hands those of every other connection to the handler that was there before.
// Any thread; a connection may be watched more than once and is watched until as many unwatches.
void watchX11Errors(Display *display);
void unwatchX11Errors(Display *display);
// The first error code of a watched connection since the watch began or the last call; 0 for none.
int takeX11Error(Display *display);

// Catches the X errors of the requests made while it lives: foreign windows can vanish between
// two requests and another client may hold a key combination.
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

// The modifier Num Lock sets, Mod2 when the keyboard does not say.
unsigned int numLockMask(Display *display);
// The grab masks of one combination: with and without Caps Lock and Num Lock.
QList<unsigned int> grabMasks(quint32 carbonModifiers, unsigned int numLock);

// One of the eight X11 modifiers: its keys and those of them down now.
struct X11ModifierKeys
{
    unsigned int mask = 0;
    QList<int> keys;
    QList<int> held;
};
// Shift, Lock, Control and Mod1 to Mod5 in this order; none when the mapping cannot be read.
QList<X11ModifierKeys> x11ModifierKeys(Display *display);

// The first 32-bit item of a window property, or 0. AnyPropertyType takes any type.
unsigned long cardinalProperty(
    Display *display, unsigned long window, unsigned long property, unsigned long type);
