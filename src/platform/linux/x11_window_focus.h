#pragma once

#include "platform/window_focus.h"

#include <QByteArray>

typedef struct _XDisplay Display;

// The focus through the window manager's _NET_ACTIVE_WINDOW when one runs, else through
// the X server's input focus directly.
class X11WindowFocus : public WindowFocus
{
public:
    X11WindowFocus();

    std::optional<FocusWindow> focusedWindow() const override;
    void requestFocus(quint64 window) override;

private:
    unsigned long atom(const char *name) const;
    QByteArray property(unsigned long window, const char *name, unsigned long type) const;
    bool windowManagerRuns() const;
    unsigned long topLevelOf(unsigned long window) const;
    FocusWindow describe(unsigned long window) const;

    Display *m_display = nullptr;
    unsigned long m_root = 0;
};
