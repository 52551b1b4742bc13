/*
 * Supplies the canvas side of the shared document controller: a fresh document with its view
 * state, the file extension and the names shown to the user. Its main work is bringing back kept
 * folders from the working root, each as an untitled document with unsaved changes. The autosaved
 * file names those folders already cover are gathered in a set and passed to the inherited
 * reopening, which runs last.
 */
#include "canvas/document/canvas_document_controller.h"

#include "canvas/board/canvas_viewport.h"

#include "canvas/document/canvas_document.h"
#include "canvas/document/canvas_view_state.h"
#include "canvas/document/dorel_format.h"

#include <QDir>
#include <QSet>
#include <QUuid>

void CanvasDocumentController::reopenAutosavedDocuments()
{
    const QString root = CanvasDocument::workingRoot();
    // QDir::Time sorts newest first and Reversed turns that round, so the most recently changed
    // folder is opened last.
    const QStringList names = QDir(root).entryList(
        QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
    QSet<QString> taken;
    for (const QString &name : names) {
        if (!name.startsWith(CanvasDocument::keptPrefix))
            continue;
        auto *document = qobject_cast<CanvasDocument *>(makeUntitledDocument());
        if (!document)
            return;
        // A folder that cannot be adopted costs only its own document, which is deleted before
        // addDocument() has seen it; the loop goes on with the next name.
        if (!document->adoptKeptFolder(root + QLatin1Char('/') + name)) {
            document->close(true);
            delete document;
            continue;
        }
        // Its autosaved file, if it had one, holds less than the folder: the next autosave
        // replaces it, and it is not opened a second time.
        const QString id = name.mid(CanvasDocument::keptPrefix.size());
        // Only a UUID after the prefix names an autosaved file; with any other name the folder is
        // still restored, but nothing is marked as taken.
        if (!QUuid::fromString(id).isNull()) {
            const QString file = id + QLatin1Char('.') + fileExtension();
            taken.insert(file);
            document->restoreAutosavedContents(
                QUrl::fromLocalFile(Document::autosaveFolder() + QLatin1Char('/') + file));
        }
        // Nothing on disk holds these edits yet.
        document->updateChangeCount(ChangeKind::Done);
        addDocument(document);
        document->showWindows();
    }
    reopenAutosavedFiles(taken);
}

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
