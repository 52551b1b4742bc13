/*
 * Sorts package member names by their text alone into those the format knows, those that may be
 * carried along and the rest. The two checks never both accept one name.
 */
#include "canvas/document/dorel_format.h"

#include "canvas/model/canvas_item.h"
#include "history/png_normalizer.h"

// No picture enters a canvas that its file could not keep.
static_assert(DorelFormat::maxMemberBytes == PngNormalizer::maxFileBytes);

namespace DorelFormat {

bool isAcceptedName(const QString &name)
{
    return name == canvasJson || name == boardJson || name == previewPng || isValidPictureName(name);
}

bool isCarriableName(const QString &name)
{
    if (name.isEmpty() || isAcceptedName(name) || name.startsWith(QLatin1Char('/'))
        || name.endsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return false;
    // Just a whole path part of two dots is refused: "a/../b" fails, "a..b" passes.
    return !name.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

} // namespace DorelFormat
