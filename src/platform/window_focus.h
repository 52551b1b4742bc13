#pragma once

#include <QStringList>
#include <functional>
#include <optional>

class QWindow;

// A top-level window of some application, as far as the focus hand-back needs it.
struct FocusWindow
{
    quint64 id = 0;
    qint64 processIdentifier = 0;
    // The names the window's application goes by: WM_CLASS instance and class, desktop id.
    QStringList identifiers;

    bool operator==(const FocusWindow &) const = default;
};

// What the window system last said of the keyboard and one of our own windows in its current
// showing.
enum class KeyboardHold {
    // The window system says nothing here: the toolkit's word stands.
    Unknown,
    // Shown, not given the keyboard yet.
    Awaited,
    Held,
    Lost,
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

    // One of our own windows is about to be shown (called before it is mapped). What the window
    // system says of its keyboard from here on is about this showing; word about an earlier
    // showing that arrives later is dropped. `taken` runs each time the window system gives the
    // window the keyboard in this showing, as that word arrives, before the toolkit acts on it.
    virtual void beginShowing(QWindow *window, std::function<void()> taken) = 0;
    virtual KeyboardHold keyboardHold(const QWindow *window) const = 0;
};
