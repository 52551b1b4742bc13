/*
 * Keeps injected key events in a queue under one lock, so that each can be matched once with the
 * event seen later.
 */
#include "platform/key_poster.h"

#include <algorithm>

namespace {
// An injection not seen by then went somewhere the tap does not watch.
constexpr double injectionLifetime = 1.0;
} // namespace

void KeyPoster::recordInjection(int keyCode, bool down, double now)
{
    const std::lock_guard guard(m_lock);
    dropExpired(now);
    m_injections.push_back({keyCode, down, now});
}

bool KeyPoster::takeOwnInjection(int keyCode, bool down, double now)
{
    const std::lock_guard guard(m_lock);
    dropExpired(now);
    const auto found = std::find_if(m_injections.begin(), m_injections.end(),
        [&](const Injection &injection) { return injection.keyCode == keyCode && injection.down == down; });
    if (found == m_injections.end())
        return false;
    // Removing the entry makes one injection account for one event; a second identical press
    // counts as the user's.
    m_injections.erase(found);
    return true;
}

void KeyPoster::dropExpired(double now)
{
    // Stopping at the first fresh entry relies on times being recorded in ascending order.
    while (!m_injections.empty() && now - m_injections.front().time > injectionLifetime)
        m_injections.pop_front();
}
