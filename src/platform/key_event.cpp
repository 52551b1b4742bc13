/*
 * Turns a Qt key press into the position, modifier mask and characters that shortcut rules
 * compare. The position is looked up by native scan code and then by Qt key, and the characters
 * are rebuilt from the key code where there is one. The test for lone modifier presses stands
 * apart and doesn't use the conversion.
 */
#include "platform/key_event.h"

#include "platform/key_positions.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace {

int positionOf(const QKeyEvent &event)
{
    // On X11 the native scan code is the key code of the position; elsewhere only the key is known.
    if (const KeyPosition *position = KeyPositions::byX11KeyCode(static_cast<int>(event.nativeScanCode())))
        return position->macKeyCode;
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    // The keypad flag separates keys that share a Qt code: Key_1 gives position 18 without it and
    // 83 with it.
    if (const KeyPosition *position = KeyPositions::byQtKey(event.key(), keypad))
        return position->macKeyCode;
    return -1;
}

// Flags without a Carbon counterpart, such as the keypad flag, are dropped. Ctrl+Shift gives
// 0x1000 | 0x200 = 0x1200.
quint32 modifiersOf(Qt::KeyboardModifiers modifiers)
{
    quint32 mask = 0;
    if (modifiers.testFlag(Qt::ControlModifier))
        mask |= CarbonModifier::controlKey;
    if (modifiers.testFlag(Qt::AltModifier))
        mask |= CarbonModifier::optionKey;
    if (modifiers.testFlag(Qt::ShiftModifier))
        mask |= CarbonModifier::shiftKey;
    if (modifiers.testFlag(Qt::MetaModifier))
        mask |= CarbonModifier::cmdKey;
    return mask;
}

QString charactersOf(const QKeyEvent &event)
{
    const int key = event.key();
    if (key == 0 || key == Qt::Key_unknown)
        return event.text();
    // Qt codes below Key_Escape are Unicode code points. With Ctrl held the event's text may be a
    // control character, while Key_A still gives "a" here.
    if (key < Qt::Key_Escape) {
        // Qt reports letters in upper case whatever Shift says.
        const char32_t code = static_cast<char32_t>(key);
        const QString character = QString::fromUcs4(&code, 1);
        return event.modifiers().testFlag(Qt::ShiftModifier) ? character : character.toLower();
    }
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

} // namespace

KeyEvent keyEventFrom(const QKeyEvent &event)
{
    return KeyEvent {positionOf(event), modifiersOf(event.modifiers()), charactersOf(event)};
}

bool isModifierKeyPress(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}
