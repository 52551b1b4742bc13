/*
 * Turns key presses into shortcuts for two slots and keeps each as JSON in the defaults. A press
 * passes through fromEvent(), which refuses chords needed elsewhere and builds the display text;
 * save() then rejects a chord the other slot holds, stores the new one and has the running
 * registry grab it, putting the old one back if that fails. load() reads the same entry and falls
 * back to the slot's default.
 */
#include "history/shortcut.h"

#include "history/hot_key.h"
#include "history/hot_key_registry.h"
#include "history/key_chord_text.h"
#include "history/paste_key_code.h"
#include "platform/defaults.h"
#include "platform/json_format.h"
#include "platform/key_event.h"
#include "platform/key_positions.h"
#include "platform/notification_center.h"
#include "platform/platform.h"

#include <QJsonDocument>
#include <algorithm>

namespace {

using namespace CarbonModifier;

Shortcut::Slot otherSlot(Shortcut::Slot slot)
{
    return slot == Shortcut::Slot::History ? Shortcut::Slot::Canvas : Shortcut::Slot::History;
}

void store(const Shortcut &shortcut, Shortcut::Slot slot)
{
    platform().defaults->setData(rawValue(slot), JsonFormat::serialize(toJson(shortcut)));
}

// Keys that are taken by the system or by text editing when pressed with these modifiers alone.
bool isRefused(int keyCode, quint32 modifiers)
{
    const bool control = modifiers & controlKey;
    const bool option = modifiers & optionKey;
    // Shift and Command do not count: Command-V or Shift-V is refused whatever the key.
    if (!control && !option)
        return true;
    if (keyCode == MacKeyCode::Escape)
        return true;
    if (control && (keyCode == MacKeyCode::Tab || keyCode == MacKeyCode::Space))
        return true;
    // Control-A, -E, -K and the like move the caret in text fields.
    static constexpr int controlEditingKeys[]
        = {0, 11, 8, 2, 14, 3, 4, 40, 37, 45, 31, 35, 15, 17, 32, 13, 16, 6};
    // An exact match, so Control-Shift-A passes this test while Control-A is refused.
    if (modifiers == controlKey
        && std::ranges::find(controlEditingKeys, keyCode) != std::end(controlEditingKeys))
        return true;
    // The arrow codes are consecutive from left to up, so a range covers all four, whatever is
    // held besides Control.
    if (control && keyCode >= MacKeyCode::LeftArrow && keyCode <= MacKeyCode::UpArrow)
        return true;
    // Option-E, -U, -I, -N and -` start accented letters.
    static constexpr int deadKeys[] = {14, 32, 34, 45, 50};
    return modifiers == optionKey && std::ranges::find(deadKeys, keyCode) != std::end(deadKeys);
}

} // namespace

// These strings are the defaults keys, so changing one loses the shortcut stored under it.
QString rawValue(Shortcut::Slot slot)
{
    return slot == Shortcut::Slot::History ? QStringLiteral("shortcutHistory")
                                           : QStringLiteral("shortcutCanvas");
}

std::optional<Shortcut::Slot> shortcutSlotFromRawValue(const QString &raw)
{
    for (const Shortcut::Slot slot : {Shortcut::Slot::History, Shortcut::Slot::Canvas}) {
        if (rawValue(slot) == raw)
            return slot;
    }
    return std::nullopt;
}

QJsonObject toJson(const Shortcut &shortcut)
{
    return QJsonObject {{QStringLiteral("keyCode"), shortcut.keyCode},
        {QStringLiteral("modifiers"), shortcut.modifiers}, {QStringLiteral("display"), shortcut.display}};
}

// All three members must be present and readable; a partial object gives nothing, which load()
// turns into the default.
std::optional<Shortcut> shortcutFromJson(const QJsonObject &object)
{
    const auto keyCode = JsonFormat::integerMember(object, QStringLiteral("keyCode"));
    const auto modifiers = JsonFormat::integerMember(object, QStringLiteral("modifiers"));
    const auto display = JsonFormat::stringMember(object, QStringLiteral("display"));
    if (!keyCode || !modifiers || !display)
        return std::nullopt;
    return Shortcut {*keyCode, *modifiers, *display};
}

Shortcut Shortcut::defaultShortcut(Slot slot)
{
    if (slot == Slot::History)
        return Shortcut {pasteKeyCode(), optionKey, QStringLiteral("⌥V")};
    return Shortcut {pasteKeyCode(), optionKey | shiftKey, QStringLiteral("⌥⇧V")};
}

// Missing data, broken JSON and incomplete objects all end in the default, so callers always get a
// shortcut. The stored chord is not tested against the refused keys again.
Shortcut Shortcut::load(Slot slot)
{
    if (const std::optional<QByteArray> data = platform().defaults->dataValue(rawValue(slot))) {
        const QJsonDocument document = QJsonDocument::fromJson(*data);
        if (document.isObject()) {
            if (const std::optional<Shortcut> stored = shortcutFromJson(document.object()))
                return *stored;
        }
    }
    return defaultShortcut(slot);
}

bool Shortcut::save(const Shortcut &shortcut, Slot slot)
{
    // Read before the new value overwrites it, for the rollback below. If nothing was stored this
    // is the default, which a rollback then writes out.
    const Shortcut old = load(slot);
    const Shortcut other = load(otherSlot(slot));
    // The display text is not compared. With History on its default, saving Option-V for Canvas
    // returns false here, with nothing stored or posted.
    if (other.keyCode == shortcut.keyCode && other.modifiers == shortcut.modifiers)
        return false;
    store(shortcut, slot);
    HotKeyRegistry *registry = HotKeyRegistry::current();
    if (!registry) {
        // What shows the shortcut follows it, running hot keys or not.
        platform().notifications->post(Notifications::shortcutsChanged);
        return true;
    }
    // Takes no shortcut as argument, so the new one is stored before this call.
    registry->registerHotKeys();
    const HotKey *hotKey = slot == Slot::History ? registry->hotKey() : registry->canvasHotKey();
    const bool registered = hotKey && hotKey->isRegistered();
    // A failed grab restores the old shortcut and registers again, so the previous hot key is not
    // left replaced by one that does not work.
    if (!registered) {
        store(old, slot);
        registry->registerHotKeys();
    }
    // Posted after a rollback too; only the result tells the caller which shortcut stands.
    platform().notifications->post(Notifications::shortcutsChanged);
    return registered;
}

QString Shortcut::text() const
{
    return keyChordText(physicalModifiers(quint32(modifiers)), shortcutKeyName(display, int(keyCode)));
}

std::optional<Shortcut> Shortcut::fromEvent(const KeyEvent &event)
{
    // Bits outside the known modifiers are dropped, since isRefused() and save() compare modifiers
    // for equality.
    const quint32 modifiers = event.modifiers & CarbonModifier::all;
    // A key outside the position table could not be grabbed again after a restart.
    if (event.keyCode < 0 || isRefused(event.keyCode, modifiers))
        return std::nullopt;
    QString display;
    // Symbols follow this order, not the order of pressing: Shift and Option with V give "⌥⇧V", as
    // in the default.
    for (const auto &[mask, symbol] : {std::pair {controlKey, u'⌃'}, std::pair {optionKey, u'⌥'},
             std::pair {shiftKey, u'⇧'}, std::pair {cmdKey, u'⌘'}}) {
        if (modifiers & mask)
            display += QChar(symbol);
    }
    return Shortcut {event.keyCode, modifiers, display + keyName(event)};
}

QString Shortcut::keyName(const KeyEvent &event)
{
    static const std::pair<int, const char16_t *> names[] = {
        {MacKeyCode::Return, u"↩"},
        {MacKeyCode::Tab, u"⇥"},
        {MacKeyCode::Space, u"Space"},
        {MacKeyCode::Delete, u"⌫"},
        {MacKeyCode::LeftArrow, u"←"},
        {MacKeyCode::RightArrow, u"→"},
        {MacKeyCode::DownArrow, u"↓"},
        {MacKeyCode::UpArrow, u"↑"},
    };
    // Looked up by key code first, as these keys have no readable character of their own; any
    // other key shows its characters in capitals, so "v" becomes "V".
    for (const auto &[keyCode, name] : names) {
        if (keyCode == event.keyCode)
            return QString::fromUtf16(name);
    }
    return event.characters.toUpper();
}
