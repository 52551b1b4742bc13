/*
 * Returns one constant family name; nothing here loads the font or checks for it.
 */
#include "platform/system_font.h"

QString interfaceFamily()
{
    return QStringLiteral("Inter");
}
