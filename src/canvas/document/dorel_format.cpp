#include "canvas/document/dorel_format.h"

#include "canvas/model/canvas_item.h"

namespace DorelFormat {

bool isAcceptedName(const QString &name)
{
    return name == canvasJson || name == boardJson || name == previewPng || isValidPictureName(name);
}

} // namespace DorelFormat
