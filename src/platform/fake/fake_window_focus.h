#pragma once

#include "platform/window_focus.h"

#include <QList>

// Windows of other applications; a focus request is granted at once unless told otherwise.
class FakeWindowFocus : public WindowFocus
{
public:
    QList<FocusWindow> windows;
    std::optional<FocusWindow> focused;
    QList<quint64> requests;
    bool grantsRequests = true;
    // Each question costs the real backend a round trip to the X server.
    mutable int focusQueries = 0;

    std::optional<FocusWindow> focusedWindow() const override
    {
        ++focusQueries;
        return focused;
    }
    void requestFocus(quint64 window) override
    {
        requests.append(window);
        if (!grantsRequests)
            return;
        for (const FocusWindow &candidate : windows) {
            if (candidate.id == window)
                focused = candidate;
        }
    }
};
