#pragma once

#include "platform/window_focus.h"

// Counts the hand-overs, so tests see when focus would go back.
class FakeWindowFocus : public WindowFocus
{
public:
    int rememberCount = 0;
    int restoreCount = 0;
    bool remembering = false;

    void remember() override
    {
        ++rememberCount;
        remembering = true;
    }
    void restore() override
    {
        if (remembering)
            ++restoreCount;
        remembering = false;
    }
    void forget() override { remembering = false; }
};
