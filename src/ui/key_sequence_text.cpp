#include "ui/key_sequence_text.h"

#include <QKeySequence>

QString keySequenceText(QKeyCombination keys)
{
    return QKeySequence(keys).toString(QKeySequence::NativeText);
}

QString withKeys(const QString &name, QKeyCombination keys)
{
    return name + QStringLiteral(" (") + keySequenceText(keys) + QLatin1Char(')');
}
