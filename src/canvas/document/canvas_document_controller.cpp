#include "canvas/document/canvas_document_controller.h"

#include "canvas/board/canvas_viewport.h"

#include "canvas/document/canvas_document.h"
#include "canvas/document/canvas_view_state.h"
#include "canvas/document/dorel_format.h"

Document *CanvasDocumentController::makeUntitledDocument()
{
    return new CanvasDocument(makeViewState());
}

QString CanvasDocumentController::fileExtension() const
{
    return DorelFormat::fileExtension;
}

QString CanvasDocumentController::typeName() const
{
    return QStringLiteral("Tavelko Canvas");
}

QString CanvasDocumentController::documentNoun(int count) const
{
    return count == 1 ? QStringLiteral("canvas") : QStringLiteral("canvases");
}

std::unique_ptr<CanvasViewState> CanvasDocumentController::makeViewState()
{
    return std::make_unique<CanvasViewport>();
}
