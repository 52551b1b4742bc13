/*
 * Declares the poster that turns a Mac key code and modifier mask into fake X11 key events; the
 * clock must outlive it.
 */
#pragma once

#include "platform/key_poster.h"

typedef struct _XDisplay Display;

class Clock;

// Key events through the XTEST extension.
class X11KeyPoster : public KeyPoster
{
public:
    explicit X11KeyPoster(const Clock &clock);

    void postKeystroke(int keyCode, quint32 modifiers) override;

private:
    void releaseHeldModifiers();
    void send(int x11KeyCode, bool down);

    const Clock &m_clock;
    Display *m_display = nullptr;
    bool m_hasXTest = false;
};
