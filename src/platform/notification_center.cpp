/*
 * Keeps observers in a map keyed by a rising token and runs the blocks whose name equals the
 * posted one, in order of registration. A token is the handle for removal, and removing an unknown
 * one does nothing.
 */
#include "platform/notification_center.h"

#include <vector>

NotificationCenter::Token NotificationCenter::addObserver(const QString &name, std::function<void()> block)
{
    const Token token = m_next++;
    m_observers.emplace(token, Observer{name, std::move(block)});
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    m_observers.erase(token);
}

void NotificationCenter::post(const QString &name)
{
    // Observers may add or remove observers while being told; each one removed meanwhile is skipped.
    std::vector<Token> tokens;
    for (const auto &[token, observer] : m_observers) {
        if (observer.name == name)
            tokens.push_back(token);
    }
    for (const Token token : tokens) {
        const auto it = m_observers.find(token);
        if (it == m_observers.end())
            continue;
        // Runs from a copy, since a block that removes its own observer would otherwise destroy
        // itself while running.
        const auto block = it->second.block;
        block();
    }
}

int NotificationCenter::observerCount(const QString &name) const
{
    int count = 0;
    for (const auto &entry : m_observers)
        count += entry.second.name == name ? 1 : 0;
    return count;
}
