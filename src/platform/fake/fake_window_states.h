/*
 * Keeps one record per window, created with defaults by the first setter that names the window;
 * state() reads without creating one.
 */
#pragma once

#include "platform/window_states.h"

#include <QHash>

// Records the states asked for each window.
class FakeWindowStates : public WindowStates
{
public:
    struct State
    {
        bool above = false;
        bool onAllDesktops = false;
        int desktopMoves = 0;
    };
    // Keys are compared as addresses and not dereferenced here.
    QHash<const QWindow *, State> states;

    void setAbove(QWindow *window, bool on) override { states[window].above = on; }
    void setOnAllDesktops(QWindow *window, bool on) override { states[window].onAllDesktops = on; }
    void moveToCurrentDesktop(QWindow *window) override { ++states[window].desktopMoves; }
    State state(const QWindow *window) const { return states.value(window); }
};
