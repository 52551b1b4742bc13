#pragma once

#include <QtGlobal>
#include <functional>
#include <map>
#include <optional>

// System-wide key combinations. A registration names a key position (macOS virtual key code)
// and a CarbonModifier mask; each press of a registered combination is offered to the installed
// handlers, newest first, until one takes it.
class HotKeyCenter
{
public:
    using Token = quint64;
    // Gets the id of the pressed registration; true when it handled the press.
    using Handler = std::function<bool(quint32 id)>;

    virtual ~HotKeyCenter() = default;

    Token installHandler(Handler handler);
    void removeHandler(Token token);
    int handlerCount() const { return static_cast<int>(m_handlers.size()); }

    // No value when the system refused the combination (another client holds it).
    std::optional<Token> registerHotKey(quint32 keyCode, quint32 modifiers, quint32 id);
    void unregisterHotKey(Token token);
    int registrationCount() const { return static_cast<int>(m_registrations.size()); }

    // While suspended no combination is held, so that the keys reach this application's
    // own windows; registrations made meanwhile only learn whether they would succeed.
    void setSuspended(bool suspended);
    bool isSuspended() const { return m_suspended; }

protected:
    // The backend holds or lets go of one combination; grab is false when it was refused.
    virtual bool grab(quint32 keyCode, quint32 modifiers) = 0;
    virtual void ungrab(quint32 keyCode, quint32 modifiers) = 0;
    // The backend saw a press of a held combination.
    void pressed(quint32 keyCode, quint32 modifiers);

private:
    struct Registration
    {
        quint32 keyCode;
        quint32 modifiers;
        quint32 id;
    };

    std::map<Token, Handler> m_handlers;
    std::map<Token, Registration> m_registrations;
    Token m_nextToken = 1;
    bool m_suspended = false;
};
