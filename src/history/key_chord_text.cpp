/*
 * Turns a shortcut into the words a Linux user reads, whether it arrives as a Qt key combination,
 * a key position or a stored display text. The keyChordText overloads end in the one that takes a
 * finished key name. Positions are first mapped to a Qt key and then named by keyName, while
 * display texts are stripped of leading modifier glyphs and looked up in a glyph table. Nothing is
 * kept between calls.
 */
#include "history/key_chord_text.h"

#include "platform/key_positions.h"

#include <QKeySequence>
#include <QStringList>
#include <utility>

namespace {

// Glyphs that stored display texts use for keys, and what a Linux keyboard calls them.
constexpr std::pair<char16_t, const char16_t *> keyGlyphs[] = {
    {u'↩', u"Return"},
    {u'⇥', u"Tab"},
    {u'⌫', u"Backspace"},
    {u'⌦', u"Delete"},
    {u'⎋', u"Esc"},
    {u'←', u"Left"},
    {u'→', u"Right"},
    {u'↓', u"Down"},
    {u'↑', u"Up"},
    {u'⇞', u"Page Up"},
    {u'⇟', u"Page Down"},
    {u'↖', u"Home"},
    {u'↘', u"End"},
};

// Qt's short names that a keyboard spells out.
constexpr std::pair<int, const char16_t *> spelledKeys[] = {
    {Qt::Key_PageUp, u"Page Up"},
    {Qt::Key_PageDown, u"Page Down"},
    {Qt::Key_Delete, u"Delete"},
    {Qt::Key_Insert, u"Insert"},
    {Qt::Key_Print, u"Print Screen"},
    {Qt::Key_CapsLock, u"Caps Lock"},
    {Qt::Key_NumLock, u"Num Lock"},
    {Qt::Key_ScrollLock, u"Scroll Lock"},
    {Qt::Key_Backtab, u"Tab"},
};

constexpr char16_t modifierGlyphs[] = {u'⌃', u'⌥', u'⇧', u'⌘'};

bool isModifierGlyph(QChar c)
{
    for (const char16_t glyph : modifierGlyphs) {
        if (c.unicode() == glyph)
            return true;
    }
    return false;
}

} // namespace

QString keyChordText(Qt::KeyboardModifiers modifiers, const QString &keyName)
{
    QStringList parts;
    if (modifiers & Qt::ControlModifier)
        parts << QStringLiteral("Ctrl");
    if (modifiers & Qt::AltModifier)
        parts << QStringLiteral("Alt");
    if (modifiers & Qt::MetaModifier)
        parts << QStringLiteral("Super");
    if (modifiers & Qt::ShiftModifier)
        parts << QStringLiteral("Shift");
    parts << keyName;
    return parts.join(u'+');
}

QString keyChordText(Qt::KeyboardModifiers modifiers, int macKeyCode)
{
    return keyChordText(modifiers, keyPositionName(macKeyCode));
}

QString keyChordText(QKeyCombination keys)
{
    return keyChordText(keys.keyboardModifiers(), keyName(keys.key()));
}

// The table is asked first because Qt's own text would be short, such as "PgUp" or "Del". Backtab,
// which Qt reports for Shift+Tab, reads "Tab", since Shift is already listed among the modifiers.
QString keyName(int qtKey)
{
    for (const auto &[key, name] : spelledKeys) {
        if (key == qtKey)
            return QString::fromUtf16(name);
    }
    return QKeySequence(qtKey).toString(QKeySequence::PortableText);
}

QString keyPositionName(int macKeyCode)
{
    const KeyPosition *position = KeyPositions::byMacKeyCode(macKeyCode);
    if (!position)
        return {};
    const QString name = keyName(position->qtKey);
    return position->keypad ? QStringLiteral("Keypad ") + name : name;
}

// A display of "⌥⇧V" leaves "V", which wins even if the position is another letter on a US
// keyboard. "⌃⌥↩" leaves "Return", so the position's name is used, and the display's only when the
// position is unknown.
QString shortcutKeyName(const QString &display, int macKeyCode)
{
    const QString key = keyNameFromDisplay(display);
    const QString position = keyPositionName(macKeyCode);
    // One character is what the user's layout put on the key; a longer name is the platform's
    // word for it, which the position names as every other shortcut does.
    if (key.size() == 1 || position.isEmpty())
        return key.isEmpty() ? position : key;
    return position;
}

QString keyNameFromDisplay(const QString &display)
{
    qsizetype start = 0;
    // The bound check comes first, so a text of modifier glyphs alone ends the loop with an empty
    // key.
    while (start < display.size() && isModifierGlyph(display.at(start)))
        ++start;
    const QString key = display.mid(start);
    // A glyph is translated only when it is the whole key; a word such as "PGDOWN" passes through
    // unchanged.
    for (const auto &[glyph, name] : keyGlyphs) {
        if (key.size() == 1 && key.at(0).unicode() == glyph)
            return QString::fromUtf16(name);
    }
    return key;
}

Qt::KeyboardModifiers physicalModifiers(quint32 carbonModifiers)
{
    Qt::KeyboardModifiers modifiers;
    if (carbonModifiers & CarbonModifier::controlKey)
        modifiers |= Qt::ControlModifier;
    if (carbonModifiers & CarbonModifier::optionKey)
        modifiers |= Qt::AltModifier;
    if (carbonModifiers & CarbonModifier::cmdKey)
        modifiers |= Qt::MetaModifier;
    if (carbonModifiers & CarbonModifier::shiftKey)
        modifiers |= Qt::ShiftModifier;
    return modifiers;
}
