#pragma once

#include "platform/key_tap.h"

#include <atomic>
#include <memory>
#include <thread>

class Clock;
class KeyPoster;

// The key tap on X11, on its own thread with its own connections: a synchronous passive grab
// of the paste chords lets each press through (replayed), drops it or re-injects it with other
// modifiers through XTEST; the RECORD extension observes every other key, including those the
// desktop grabs for itself (screenshot keys), which can be seen but never held.
class X11KeyTap : public KeyTap
{
public:
    X11KeyTap(const Clock &clock, KeyPoster &poster);
    ~X11KeyTap() override;

    void start(const TapChords &chords, Handler handler, std::function<void()> failed) override;
    void stop() override;
    // The chords are grabbed and events are being watched.
    bool isWatching() const;

private:
    class Session;

    const Clock &m_clock;
    KeyPoster &m_poster;
    std::unique_ptr<Session> m_session;
    std::thread m_thread;
};
