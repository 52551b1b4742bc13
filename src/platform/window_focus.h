#pragma once

// Hands the keyboard focus back to the window that had it before one of our floating
// panels took it, so that a paste lands where the user was typing.
class WindowFocus
{
public:
    virtual ~WindowFocus() = default;
    // Notes the window that has the focus now, unless it is one of ours.
    virtual void remember() = 0;
    // Gives the focus back to the noted window when it still exists, then forgets it.
    virtual void restore() = 0;
    // Forgets the noted window without touching the focus (the user went elsewhere).
    virtual void forget() = 0;
};
