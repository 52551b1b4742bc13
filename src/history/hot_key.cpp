/*
 * Installs a press handler with the platform's hot key center, then registers the combination
 * under the object's own id; the destructor gives back whichever of the two was obtained.
 */
#include "history/hot_key.h"

#include "platform/platform.h"

#include <limits>

namespace {

// Ids are never reused within a run, so a press can never reach a released object.
quint32 nextId = 1;

bool fitsUnsigned32(qint64 value)
{
    return value >= 0 && value <= std::numeric_limits<quint32>::max();
}

} // namespace

HotKey::HotKey(qint64 keyCode, qint64 modifiers, std::function<void()> action)
    : m_center(platform().hotKeys)
    , m_id(nextId++)
    , m_action(std::move(action))
{
    if (!m_center)
        return;
    // The handler captures this, so it must not outlive the object; the destructor removes it.
    m_handlerRef = m_center->installHandler([this](quint32 pressedId) { return handle(pressedId); });
    if (fitsUnsigned32(keyCode) && fitsUnsigned32(modifiers))
        m_hotKeyRef
            = m_center->registerHotKey(static_cast<quint32>(keyCode), static_cast<quint32>(modifiers), m_id);
    // False when a value was out of range or the center gave no token.
    m_isRegistered = m_hotKeyRef.has_value();
}

HotKey::~HotKey()
{
    if (m_hotKeyRef)
        m_center->unregisterHotKey(*m_hotKeyRef);
    if (m_handlerRef)
        m_center->removeHandler(*m_handlerRef);
}

bool HotKey::handle(quint32 pressedId)
{
    // A press carrying another object's id returns false here without running the action.
    if (pressedId != m_id)
        return false;
    if (m_action)
        m_action();
    return true;
}
