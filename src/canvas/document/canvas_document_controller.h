#pragma once

#include "platform/document_controller.h"

// The shared document controller of canvas documents.
class CanvasDocumentController : public DocumentController
{
    Q_OBJECT
public:
    using DocumentController::DocumentController;
};
