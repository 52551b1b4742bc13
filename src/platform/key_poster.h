#pragma once

#include <QtGlobal>
#include <deque>
#include <mutex>

// Synthesised key events. Every event posted is also recorded here, so that the key tap
// (on its own thread) can tell this process's injections from the user's presses.
class KeyPoster
{
public:
    virtual ~KeyPoster() = default;

    // A key-down and key-up of the key position (macOS virtual key code) with exactly the
    // CarbonModifier modifiers held: modifiers the user still holds are released first.
    virtual void postKeystroke(int keyCode, quint32 modifiers) = 0;

    // True, once, when a key event of that position and direction was posted by this process
    // in the last second. Any thread.
    bool takeOwnInjection(int keyCode, bool down, double now);
    // Notes an event this process injected by other means (the key tap's own connection).
    void recordInjection(int keyCode, bool down, double now);

private:
    struct Injection
    {
        int keyCode;
        bool down;
        double time;
    };
    void dropExpired(double now);

    std::mutex m_lock;
    std::deque<Injection> m_injections;
};
