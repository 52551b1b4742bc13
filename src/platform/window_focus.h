#pragma once

#include <QStringList>
#include <optional>

// A top-level window of some application, as far as the focus hand-back needs it.
struct FocusWindow
{
    quint64 id = 0;
    qint64 processIdentifier = 0;
    // The names the window's application goes by: WM_CLASS instance and class, desktop id.
    QStringList identifiers;

    bool operator==(const FocusWindow &) const = default;
};

// The keyboard focus among top-level windows.
class WindowFocus
{
public:
    virtual ~WindowFocus() = default;
    // The top-level window that holds the keyboard focus, if any.
    virtual std::optional<FocusWindow> focusedWindow() const = 0;
    // Asks for the focus to go to the window, through the window manager when one runs.
    virtual void requestFocus(quint64 window) = 0;
};
