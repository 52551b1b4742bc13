/*
 * Checks how a key press becomes one lower-case command character. commandKeyCharacter prefers
 * what the key typed, and turns to the key code's entry in keyCodeCharacters() when the typed text
 * is missing, a control character or not ASCII. The second test checks that table directly.
 */
#include "platform/key_event.h"
#include "ui/command_key_character.h"

#include <gtest/gtest.h>

TEST(CommandKeyCharacter, PrintableCharacterElseTheUsCharacterOfThePosition)
{
    struct Case
    {
        int keyCode;
        QString characters;
        QString expected;
    };
    // Key code 9 arrives with the control character 0x16, which isn't printable, so the table's
    // "v" is used. Code 96 has no entry, so its typed "F5" is kept and lowered. With neither text
    // nor entry, as for -1, the result is empty.
    const Case cases[] = {
        {35, QStringLiteral("p"), QStringLiteral("p")},
        {35, QStringLiteral("P"), QStringLiteral("p")},
        // A Cyrillic layout types "з" on the P position.
        {35, QStringLiteral("з"), QStringLiteral("p")},
        // Dvorak types "j" on the C position: what the key types wins.
        {8, QStringLiteral("j"), QStringLiteral("j")},
        {14, QString(), QStringLiteral("e")},
        {9, QString(QChar(0x16)), QStringLiteral("v")},
        {69, QStringLiteral("ä"), QStringLiteral("+")},
        {82, QString(), QStringLiteral("0")},
        // Positions outside the table keep what the key typed.
        {96, QStringLiteral("F5"), QStringLiteral("f5")},
        {49, QStringLiteral(" "), QStringLiteral(" ")},
        {-1, QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(commandKeyCharacter(KeyEvent {c.keyCode, 0, c.characters}), c.expected) << c.keyCode;
}

TEST(CommandKeyCharacter, TableHoldsTheUsCharactersOfFiftyOnePositions)
{
    const QHash<int, QString> &table = keyCodeCharacters();
    EXPECT_EQ(table.size(), 51);
    QString all;
    for (const QString &character : table)
        all += character;
    // Ranging over a string literal includes its terminating null, which the expected == 0 test
    // lets through.
    for (const char16_t expected : u"abcdefghijklmnopqrstuvwxyz0123456789=-][';\\,/.`+")
        EXPECT_TRUE(expected == 0 || all.contains(QChar(expected))) << char(expected);
    // The loop above proves that the characters are present somewhere; these lookups tie some of
    // them to their positions.
    EXPECT_EQ(table.value(35), QStringLiteral("p"));
    EXPECT_EQ(table.value(8), QStringLiteral("c"));
    EXPECT_EQ(table.value(14), QStringLiteral("e"));
    EXPECT_EQ(table.value(9), QStringLiteral("v"));
    EXPECT_EQ(table.value(81), QStringLiteral("="));
}
