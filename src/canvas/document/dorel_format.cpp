#include "canvas/document/dorel_format.h"

namespace DorelFormat {

bool isPictureName(const QString &name)
{
    static const QString suffix = QStringLiteral(".png");
    if (!name.endsWith(suffix))
        return false;
    const qsizetype stem = name.size() - suffix.size();
    if (stem < 1 || stem > 64)
        return false;
    for (qsizetype i = 0; i < stem; ++i) {
        const QChar c = name.at(i);
        const bool allowed = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
            || c == u'_' || c == u'-';
        if (!allowed)
            return false;
    }
    return true;
}

bool isAcceptedName(const QString &name)
{
    return name == canvasJson || name == boardJson || name == previewPng || isPictureName(name);
}

} // namespace DorelFormat
