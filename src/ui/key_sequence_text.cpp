/*
 * Both joins take their key text from keyChordText, so a shortcut reads alike in each.
 */
#include "ui/key_sequence_text.h"

QString withKeys(const QString &name, QKeyCombination keys)
{
    return name + QStringLiteral(" (") + keyChordText(keys) + QLatin1Char(')');
}

QString menuEntryText(const QString &name, QKeyCombination keys)
{
    return name + QLatin1Char('\t') + keyChordText(keys);
}
