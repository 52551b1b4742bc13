/*
 * Keeps handlers and registrations in two maps whose tokens come from one rising counter, so map
 * order is also order of arrival. A backend supplies grab() and ungrab() and reports presses
 * through pressed(), which finds the matching ids and offers each to the handlers. Suspending lets
 * the combinations go but keeps their registrations, so that resuming can grab them again.
 */
#include "platform/hot_key_center.h"

#include <vector>

HotKeyCenter::Token HotKeyCenter::installHandler(Handler handler)
{
    const Token token = m_nextToken++;
    m_handlers.emplace(token, std::move(handler));
    return token;
}

void HotKeyCenter::removeHandler(Token token)
{
    m_handlers.erase(token);
}

std::optional<HotKeyCenter::Token> HotKeyCenter::registerHotKey(
    quint32 keyCode, quint32 modifiers, quint32 id)
{
    if (!grab(keyCode, modifiers))
        return std::nullopt;
    // The registration is stored all the same, so that setSuspended(false) grabs it with the
    // others.
    if (m_suspended)
        ungrab(keyCode, modifiers);
    const Token token = m_nextToken++;
    m_registrations.emplace(token, Registration {keyCode, modifiers, id});
    return token;
}

void HotKeyCenter::unregisterHotKey(Token token)
{
    const auto found = m_registrations.find(token);
    if (found == m_registrations.end())
        return;
    // While suspended the combination was already let go.
    if (!m_suspended)
        ungrab(found->second.keyCode, found->second.modifiers);
    m_registrations.erase(found);
}

void HotKeyCenter::setSuspended(bool suspended)
{
    if (suspended == m_suspended)
        return;
    m_suspended = suspended;
    for (const auto &[token, registration] : m_registrations) {
        if (suspended)
            ungrab(registration.keyCode, registration.modifiers);
        else
            grab(registration.keyCode, registration.modifiers);
    }
}

void HotKeyCenter::pressed(quint32 keyCode, quint32 modifiers)
{
    if (m_suspended)
        return;
    // The ids are collected before any handler runs, since a handler may register or unregister
    // and so change the map.
    std::vector<quint32> ids;
    for (const auto &[token, registration] : m_registrations) {
        if (registration.keyCode == keyCode && registration.modifiers == modifiers)
            ids.push_back(registration.id);
    }
    for (const quint32 id : ids) {
        // Handlers may remove themselves or others while running: walk a snapshot of the tokens.
        std::vector<Token> tokens;
        for (auto it = m_handlers.rbegin(); it != m_handlers.rend(); ++it)
            tokens.push_back(it->first);
        for (const Token token : tokens) {
            const auto found = m_handlers.find(token);
            if (found == m_handlers.end())
                continue;
            // A copy, so that a handler removing itself does not destroy the function it is
            // running in.
            const Handler handler = found->second;
            if (handler(id))
                break;
        }
    }
}
