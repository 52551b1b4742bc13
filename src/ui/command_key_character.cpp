/*
 * Maps a key press to the character used for command shortcuts, falling back from the typed text
 * to the key's position.
 */
#include "ui/command_key_character.h"

#include "platform/key_event.h"
#include "platform/key_positions.h"

const QHash<int, QString> &keyCodeCharacters()
{
    static const QHash<int, QString> table = [] {
        QHash<int, QString> characters;
        for (const KeyPosition &position : KeyPositions::all()) {
            if (position.usCharacter)
                characters.insert(position.macKeyCode, QString(QChar(position.usCharacter)));
        }
        return characters;
    }();
    return table;
}

QString commandKeyCharacter(const KeyEvent &event)
{
    const QString characters = event.characters.toLower();
    if (characters.size() == 1 && characters.at(0).unicode() >= 33 && characters.at(0).unicode() <= 127)
        return characters;
    // A key position missing from the table yields the typed text, lowercased, which may be empty
    // or several characters long.
    return keyCodeCharacters().value(event.keyCode, characters);
}
