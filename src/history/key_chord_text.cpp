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
    return keyChordText(
        keys.keyboardModifiers(), QKeySequence(keys.key()).toString(QKeySequence::PortableText));
}

QString keyPositionName(int macKeyCode)
{
    const KeyPosition *position = KeyPositions::byMacKeyCode(macKeyCode);
    if (!position)
        return {};
    const QString name = QKeySequence(position->qtKey).toString(QKeySequence::PortableText);
    return position->keypad ? QStringLiteral("Keypad ") + name : name;
}

QString keyNameFromDisplay(const QString &display)
{
    qsizetype start = 0;
    while (start < display.size() && isModifierGlyph(display.at(start)))
        ++start;
    const QString key = display.mid(start);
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
