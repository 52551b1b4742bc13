#include "canvas/document/canvas_document.h"

#include "canvas/model/canvas_clipping.h"
#include "canvas/model/canvas_store.h"
#include "canvas/templates/canvas_template.h"
#include "canvas/templates/template_gallery_state.h"
#include "history/picture_source.h"
#include "history/png_normalizer.h"
#include "platform/clock.h"
#include "platform/document_controller.h"
#include "platform/main_queue.h"
#include "platform/pasteboard.h"
#include "platform/platform.h"
#include "platform/serial_queue.h"

#include <QPointer>

using PasteRules::EditAction;

namespace {

const QString pictureWriteQueue = QStringLiteral("tavelko.canvas.pasted-pictures");

// What the canvas says of a picture it could not take.
QString refusedPictureNotice(PictureRefusal why)
{
    return why == PictureRefusal::TooLarge ? QStringLiteral("This picture is too large for the canvas")
                                           : QStringLiteral("This picture couldn't be read");
}

} // namespace

QRectF CanvasDocument::visibleRect() const
{
    // The board's size until the window reports its own.
    return m_viewState ? m_viewState->visibleRect() : QRectF(0, 0, 760, 520);
}

void CanvasDocument::showNotice(const QString &text)
{
    if (m_viewState)
        m_viewState->showNotice(text);
}

bool CanvasDocument::commandsBlocked() const
{
    const bool boardBusy = m_viewState && (m_viewState->presenting() || m_viewState->showingTemplates());
    return boardBusy || m_store->croppingID() || m_store->drawingNoteID();
}

bool CanvasDocument::validateEditAction(EditAction action) const
{
    return PasteRules::editActionEnabled(
        action, commandsBlocked(), !m_store->selectedIDs().isEmpty(), !m_store->items().isEmpty());
}

void CanvasDocument::performEditAction(EditAction action)
{
    if (commandsBlocked())
        return;
    switch (action) {
    case EditAction::Copy:
        m_store->copySelection(*platform().pasteboard);
        return;
    case EditAction::Paste:
        paste(*platform().pasteboard);
        return;
    case EditAction::SelectAll:
        m_store->selectAll();
        return;
    case EditAction::Delete:
        m_store->deleteSelection();
        return;
    }
}

void CanvasDocument::paste(Pasteboard &pasteboard)
{
    const QRectF visible = visibleRect();
    const QPointer<CanvasDocument> self(this);
    // Another program may be slow to hand over its contents: they are read where the pasteboard
    // reads them, and placed on the main thread.
    pasteboard.readContents([self, visible](const PasteboardContents &contents) {
        return std::function<void()>([self, visible, pasted = PasteRules::readPastedContents(contents)] {
            if (self)
                self->placePasted(pasted, visible);
        });
    });
}

void CanvasDocument::placePasted(const PasteRules::PastedContents &pasted, const QRectF &visible)
{
    if (!pasted.clipping) {
        pasteContents(pasted, visible);
        return;
    }
    // A clipping may hold 256 MiB of pictures: it is decoded off the main thread, and the
    // rest of the paste waits for its outcome.
    const QPointer<CanvasDocument> self(this);
    platform().dispatcher->globalAsync([self, visible, pasted] {
        std::optional<CanvasClipping> clipping = decodeClipping(*pasted.clipping);
        platform().mainQueue->async([self, visible, pasted, clipping = std::move(clipping)] {
            if (!self)
                return;
            if (clipping)
                self->m_store->paste(clipping->items, clipping->pictures, visible);
            else
                self->pasteContents(pasted, visible);
        });
    });
}

void CanvasDocument::pasteContents(const PasteRules::PastedContents &pasted, const QRectF &visible)
{
    if (!pasted.files.isEmpty()) {
        pasteFiles(pasted.files, visible);
        return;
    }
    if (pasted.picture) {
        pastePictureData(*pasted.picture, pasted.pictureType, visible);
        return;
    }
    const PasteRules::TextPaste text = PasteRules::textPaste(pasted.string);
    switch (text.kind) {
    case PasteRules::TextPaste::Kind::Nothing:
        return;
    case PasteRules::TextPaste::Kind::Text:
        m_store->addText(text.text, std::nullopt, visible);
        return;
    case PasteRules::TextPaste::Kind::Link:
        m_store->addLink(text.url, false, visible);
        return;
    }
}

void CanvasDocument::pasteFiles(const QList<QUrl> &files, const QRectF &visible)
{
    const QPointer<CanvasDocument> self(this);
    // One hold per file: the board shows the pictures as coming until each has landed or gone.
    QList<std::shared_ptr<const void>> coming;
    for (qsizetype i = 0; i < files.size(); ++i)
        coming.append(pictureComing());
    platform().dispatcher->globalAsync([self, files, visible, target = m_store->pictureTarget(), coming] {
        // Each converted picture is written on one queue while the next converts, and lands in
        // its own turn of the main queue, in order: the canvas fills while the rest convert,
        // and the main thread only places items.
        SerialQueue &writes = platform().dispatcher->serialQueue(pictureWriteQueue);
        bool any = false;
        std::optional<PictureRefusal> refusal;
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QUrl &file = files.at(i);
            // Converted at the size the canvas keeps, so the picture is decoded and encoded once.
            QByteArray png = normalizedPNGFile(
                file.toLocalFile(), [] { return platform().clock->monotonic(); },
                PictureSource::maxDecodedSide);
            if (png.isEmpty()) {
                if (!any && !refusal)
                    refusal = pictureFileRefusal(file.toLocalFile());
                continue;
            }
            any = true;
            writes.async([self, png = std::move(png), target, visible, hold = coming.at(i)] {
                const std::optional<CanvasStore::PreparedPicture> picture
                    = CanvasStore::prepareNormalized(png, target);
                if (!picture)
                    return;
                platform().mainQueue->async([self, picture = *picture, visible] {
                    if (self)
                        self->m_store->placePrepared(picture, std::nullopt, visible);
                });
            });
        }
        if (any)
            return;
        // A picture among the files is named as one.
        const QString notice
            = refusal ? refusedPictureNotice(*refusal) : QStringLiteral("Only pictures can go on the canvas");
        showNoticeLater(self, notice);
    });
}

void CanvasDocument::showNoticeLater(const QPointer<CanvasDocument> &self, const QString &text)
{
    platform().mainQueue->async([self, text] {
        if (self)
            self->showNotice(text);
    });
}

void CanvasDocument::pastePictureData(const QByteArray &data, const QString &type, const QRectF &visible)
{
    const QPointer<CanvasDocument> self(this);
    const CanvasStore::PictureTarget target = m_store->pictureTarget();
    // The hold lives with this job, which ends once the picture was handed to the main queue or
    // refused: the board shows the picture as coming until then.
    const std::shared_ptr<const void> coming = pictureComing();
    platform().dispatcher->globalAsync([self, data, type, visible, target, coming] {
        // Data offered under a picture type is read only when it is that type.
        if (!carriesSignature(data, type))
            return;
        // Converted at the size the canvas keeps and written here, so the picture is decoded and
        // encoded once.
        const QByteArray png = normalizedPNGData(data, PictureSource::maxDecodedSide);
        if (png.isEmpty()) {
            showNoticeLater(self, refusedPictureNotice(pictureRefusal(data)));
            return;
        }
        const std::optional<CanvasStore::PreparedPicture> picture
            = CanvasStore::prepareNormalized(png, target);
        if (!picture)
            return;
        platform().mainQueue->async([self, picture = *picture, visible] {
            if (self)
                self->m_store->placePrepared(picture, std::nullopt, visible);
        });
    });
}

std::shared_ptr<const void> CanvasDocument::pictureComing() const
{
    return m_viewState ? m_viewState->pictureComing() : nullptr;
}

void CanvasDocument::useTemplate(const CanvasTemplate &tpl)
{
    if (m_viewState) {
        m_viewState->setShowingTemplates(false);
        if (auto *gallery = dynamic_cast<TemplateGalleryState *>(m_viewState.get()))
            gallery->setTemplateInspecting(std::nullopt);
    }
    CanvasDocument *target = this;
    if (!m_store->items().isEmpty()) {
        DocumentController *controller = DocumentController::shared();
        target = controller ? qobject_cast<CanvasDocument *>(controller->openUntitledDocumentAndDisplay())
                            : nullptr;
        if (!target)
            return;
    }
    target->m_store->applyTemplate(tpl, target->visibleRect());
    const QPointer<CanvasDocument> fitted(target);
    platform().mainQueue->asyncAfter(templateFitDelay, [fitted] {
        if (fitted && fitted->m_viewState) {
            fitted->m_viewState->fitToContent();
            // The fitted view is the one the canvas comes back at.
            fitted->commitViewport();
        }
    });
}
