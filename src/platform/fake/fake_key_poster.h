/*
 * Records keystrokes in a list instead of typing them, and reports each through recordInjection()
 * as a press and then a release. Both carry the same fake time, as the clock doesn't move in
 * between.
 */
#pragma once

#include "platform/fake/fake_clock.h"
#include "platform/key_poster.h"

#include <QList>

class FakeKeyPoster : public KeyPoster
{
public:
    explicit FakeKeyPoster(const FakeClock &clock)
        : m_clock(clock)
    {
    }

    struct Keystroke
    {
        int keyCode;
        quint32 modifiers;
        bool operator==(const Keystroke &) const = default;
    };
    QList<Keystroke> posted;

    void postKeystroke(int keyCode, quint32 modifiers) override
    {
        posted.append({keyCode, modifiers});
        recordInjection(keyCode, true, m_clock.monotonic());
        recordInjection(keyCode, false, m_clock.monotonic());
    }

private:
    const FakeClock &m_clock;
};
