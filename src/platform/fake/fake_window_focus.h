#pragma once

#include "platform/window_focus.h"

#include <QHash>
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
    // Off, the window system says nothing of our own windows' keyboard, as offscreen.
    bool reportsKeyboard = false;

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

    void beginShowing(QWindow *window, std::function<void()> taken) override
    {
        m_showings.insert(
            window, {reportsKeyboard ? KeyboardHold::Awaited : KeyboardHold::Unknown, std::move(taken)});
    }
    KeyboardHold keyboardHold(const QWindow *window) const override { return m_showings.value(window).hold; }

    // The window system gives the window the keyboard, or takes it away.
    void giveKeyboard(const QWindow *window)
    {
        Showing &showing = m_showings[window];
        showing.hold = KeyboardHold::Held;
        // A copy: what it runs may begin another showing.
        if (const std::function<void()> taken = showing.taken)
            taken();
    }
    void takeKeyboard(const QWindow *window) { m_showings[window].hold = KeyboardHold::Lost; }

private:
    struct Showing
    {
        KeyboardHold hold = KeyboardHold::Unknown;
        std::function<void()> taken;
    };
    QHash<const QWindow *, Showing> m_showings;
};
