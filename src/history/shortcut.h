#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

struct KeyEvent;

// A global shortcut: a key position, a CarbonModifier mask and the text shown for it.
struct Shortcut
{
    enum class Slot { History, Canvas };

    qint64 keyCode = 0;
    qint64 modifiers = 0;
    QString display;

    bool operator==(const Shortcut &) const = default;

    // What a person reads for it: "Alt+V", "Ctrl+Alt+K". The key comes from the stored
    // display text, which names what the key typed when it was recorded.
    QString text() const;

    // Option-V and Option-Shift-V on whichever key types "v" now.
    static Shortcut defaultShortcut(Slot slot);
    // The stored shortcut, else the default.
    static Shortcut load(Slot slot);
    // True when the shortcut is stored and its hot key registered; false when the other slot
    // has the combination, or when the system refused it and the previous value was put back.
    // Without a running application to register it, storing it is enough.
    static bool save(const Shortcut &shortcut, Slot slot);

    // A shortcut from a key press in the recorder; none when the combination is not allowed.
    static std::optional<Shortcut> fromEvent(const KeyEvent &event);
    // The key part of the display text.
    static QString keyName(const KeyEvent &event);
};

QString rawValue(Shortcut::Slot slot);
std::optional<Shortcut::Slot> shortcutSlotFromRawValue(const QString &raw);

QJsonObject toJson(const Shortcut &shortcut);
// All three members are required, with their types.
std::optional<Shortcut> shortcutFromJson(const QJsonObject &object);

namespace Notifications {
inline const QString shortcutsChanged = QStringLiteral("shortcutsChanged");
}
