// The names of the files a canvas store reads and writes in its working folder.
#pragma once

#include <QString>

namespace CanvasStoreFiles {

const QString canvasFileName = QStringLiteral("canvas.json");
const QString boardFileName = QStringLiteral("board.json");

} // namespace CanvasStoreFiles
