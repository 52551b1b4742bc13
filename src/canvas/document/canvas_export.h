#pragma once

#include "canvas/model/canvas_item.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

class CanvasDocument;
class QWidget;

// Exporting a whole canvas as one PNG picture or one PDF page: the save dialog, the job that
// renders and writes off the main thread, and the failure alert.
namespace CanvasExport {

constexpr double maxLongSide = 6000;

// Whether there is anything to export: arrows alone only join content.
bool canExport(const QList<CanvasItem> &items);
// "Trip.png" or "Trip.pdf"; "Canvas" stands for a missing name.
QString proposedFileName(const QString &displayName, bool pdf);
// The file an export writes for the name chosen: it always ends in the format's extension. The
// other format's extension, left from an earlier export, is replaced; any other is kept before it.
QString withFormatExtension(const QString &path, bool pdf);
// The dialog's first folder: the canvas file's, else Pictures (PNG) or Documents (PDF).
QString startFolder(const QUrl &fileUrl, bool pdf);
// Twice the longer side of the content, at most maxLongSide; none without content.
std::optional<double> longSide(const QList<CanvasItem> &items);

// Shows a new save dialog as a sheet on the window; the chosen file gets the export.
void beginExport(CanvasDocument &document, QWidget *window, bool pdf);
// Closes the text editor into the canvas, then renders and writes the file atomically in the
// background; a failure shows an alert on the window while it exists.
void exportTo(CanvasDocument &document, QWidget *window, const QString &path, bool pdf);

} // namespace CanvasExport
