#pragma once

#include "platform/window_focus.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QWindow>

typedef struct _XDisplay Display;
struct xcb_connection_t;

// The focus through the window manager's _NET_ACTIVE_WINDOW when one runs, else through
// the X server's input focus directly. Our own windows' keyboard from the server's focus events,
// told apart by showing through the request sequence the server stamps on each event.
class X11WindowFocus : public WindowFocus, public QAbstractNativeEventFilter
{
public:
    X11WindowFocus();
    ~X11WindowFocus() override;

    std::optional<FocusWindow> focusedWindow() const override;
    void requestFocus(quint64 window) override;
    void beginShowing(QWindow *window, std::function<void()> taken) override;
    KeyboardHold keyboardHold(const QWindow *window) const override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Showing
    {
        QPointer<QWindow> window;
        // The sequence number of a request made after the window's last unmapping and before its
        // mapping: the server stamps every event with the last request it had done.
        quint32 start = 0;
        KeyboardHold hold = KeyboardHold::Awaited;
        std::function<void()> taken;
    };

    unsigned long atom(const char *name) const;
    QByteArray property(unsigned long window, const char *name, unsigned long type) const;
    bool windowManagerRuns() const;
    unsigned long topLevelOf(unsigned long window) const;
    FocusWindow describe(unsigned long window) const;

    Display *m_display = nullptr;
    xcb_connection_t *m_connection = nullptr;
    unsigned long m_root = 0;
    bool m_filtering = false;
    QHash<quint32, Showing> m_showings;
};
