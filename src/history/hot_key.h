#pragma once

#include "platform/hot_key_center.h"

#include <functional>
#include <optional>

// One system-wide key combination that runs its action while the object lives.
class HotKey
{
public:
    // keyCode is a key position and modifiers a CarbonModifier mask, as a Shortcut stores them;
    // values outside the unsigned 32-bit range (only a hand-edited setting has them) are not registered.
    HotKey(qint64 keyCode, qint64 modifiers, std::function<void()> action);
    ~HotKey();
    HotKey(const HotKey &) = delete;
    HotKey &operator=(const HotKey &) = delete;

    bool isRegistered() const { return m_isRegistered; }
    quint32 id() const { return m_id; }

private:
    bool handle(quint32 pressedId);

    HotKeyCenter *m_center;
    std::optional<HotKeyCenter::Token> m_hotKeyRef;
    std::optional<HotKeyCenter::Token> m_handlerRef;
    quint32 m_id = 0;
    bool m_isRegistered = false;
    std::function<void()> m_action;
};
