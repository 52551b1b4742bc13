/*
 * Turns the modifier bits into words in a fixed order and appends the key.
 */
#include "settings/shortcut_text.h"

#include "app/shortcut.h"
#include "platform/key_positions.h"

#include <QStringList>

QString shortcutText(const Shortcut &shortcut)
{
    static const QString glyphs = QStringLiteral("⌃⌥⇧⌘");
    QStringList parts;
    const auto modifiers = static_cast<quint32>(shortcut.modifiers);
    if (modifiers & CarbonModifier::controlKey)
        parts << QStringLiteral("Ctrl");
    if (modifiers & CarbonModifier::optionKey)
        parts << QStringLiteral("Alt");
    if (modifiers & CarbonModifier::cmdKey)
        parts << QStringLiteral("Super");
    if (modifiers & CarbonModifier::shiftKey)
        parts << QStringLiteral("Shift");
    // The display string can carry modifier glyphs of its own: "⇧⌘S" is cut to "S", giving
    // "Super+Shift+S" instead of naming the modifiers twice.
    QString key = shortcut.display;
    key.removeIf([](QChar c) { return glyphs.contains(c); });
    parts << key;
    return parts.join(QLatin1Char('+'));
}
