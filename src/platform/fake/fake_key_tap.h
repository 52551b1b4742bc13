#pragma once

#include "platform/key_tap.h"

// A tap the test feeds: events go straight to the handler, on the test's thread.
class FakeKeyTap : public KeyTap
{
public:
    bool running = false;
    bool failsToStart = false;
    int startCount = 0;
    TapChords chords;

    void start(const TapChords &watched, Handler handler, std::function<void()> failed) override
    {
        ++startCount;
        chords = watched;
        if (failsToStart) {
            failed();
            return;
        }
        m_handler = std::move(handler);
        running = true;
    }
    void stop() override
    {
        running = false;
        m_handler = nullptr;
    }

    // What the tap would do with the event; an event nobody watches passes.
    TapDecision send(const TapEvent &event) const { return m_handler ? m_handler(event) : TapDecision {}; }

private:
    Handler m_handler;
};
