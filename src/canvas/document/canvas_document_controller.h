#pragma once

#include "platform/document_controller.h"

#include <memory>

class CanvasViewState;

// The shared document controller of canvas documents.
class CanvasDocumentController : public DocumentController
{
    Q_OBJECT
public:
    using DocumentController::DocumentController;

    // Also the canvases whose edits an earlier run could not save, kept in the working root.
    void reopenAutosavedDocuments() override;

protected:
    Document *makeUntitledDocument() override;
    QString fileExtension() const override;
    QString typeName() const override;
    QString documentNoun(int count) const override;
    // The view state of a new canvas window; none until a board provides one.
    virtual std::unique_ptr<CanvasViewState> makeViewState();
};
