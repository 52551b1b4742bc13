#include "platform/pasteboard.h"

namespace PasteboardType {

QStringList typesForFormats(const QStringList &formats, bool hasText)
{
    QStringList types = formats;
    if (hasText && !types.contains(string))
        types.append(string);
    if (formats.contains(kdePasswordManagerHint) && !types.contains(concealed))
        types.append(concealed);
    return types;
}

} // namespace PasteboardType
