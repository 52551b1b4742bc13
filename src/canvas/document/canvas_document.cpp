#include "canvas/document/canvas_document.h"

#include "canvas/document/canvas_view_state.h"
#include "canvas/document/dorel_format.h"
#include "canvas/document/dorel_reader.h"
#include "canvas/document/dorel_writer.h"
#include "canvas/model/canvas_item.h"
#include "canvas/model/canvas_store.h"
#include "history/history_store.h"
#include "platform/clock.h"
#include "platform/main_queue.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/undo_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace {

QString newWorkingFolder()
{
    return CanvasDocument::workingRoot() + QStringLiteral("/canvas-")
        + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

DocumentError incompleteRefusal()
{
    return DocumentError {DocumentErrorKind::NoPermission,
        QStringLiteral("This canvas isn't saved over the original"),
        QStringLiteral("Part of the file couldn't be read, so saving here could lose it. Use File "
                       "\u203A Duplicate to keep a copy with your changes.")};
}

// What one save packs, captured on the main thread when the save begins.
struct SaveSnapshot
{
    // "canvas.json", "board.json" and "preview.png", each when it could be read.
    QMap<QString, QByteArray> files;
    // Referenced picture files present in the folder, in listing order.
    QStringList pictures;
    // Referenced picture names absent from the folder.
    QSet<QString> missing;
};

// `canvasJson` is what was just written as "canvas.json"; without it the file is read.
SaveSnapshot capture(
    const QString &folder, const QSet<QString> &referenced, const std::optional<QByteArray> &canvasJson)
{
    SaveSnapshot snapshot;
    if (canvasJson)
        snapshot.files.insert(DorelFormat::canvasJson, *canvasJson);
    for (const QString &name : {DorelFormat::canvasJson, DorelFormat::boardJson, DorelFormat::previewPng}) {
        if (snapshot.files.contains(name))
            continue;
        QFile file(folder + QLatin1Char('/') + name);
        if (file.open(QIODevice::ReadOnly))
            snapshot.files.insert(name, file.readAll());
    }
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &entry : entries) {
        if (isValidPictureName(entry) && referenced.contains(entry))
            snapshot.pictures.append(entry);
    }
    const QSet<QString> present(entries.begin(), entries.end());
    snapshot.missing = referenced - present;
    return snapshot;
}

// Packs exactly what the snapshot names, and the carried members; pictures are read from the
// folder as they are written.
DocumentError writePackage(const QString &path, const SaveSnapshot &snapshot, const QString &folder,
    const QSet<QString> &missingAtOpen, const QList<DorelMember> &carried)
{
    const DocumentError failed = DocumentError::of(DocumentErrorKind::WriteFailed);
    if (!snapshot.files.contains(DorelFormat::canvasJson))
        return failed;
    // A picture that was there when the file was opened has vanished: writing would lose it.
    if (!(snapshot.missing - missingAtOpen).isEmpty())
        return failed;
    QList<DorelMember> members;
    for (const QString &name : {DorelFormat::canvasJson, DorelFormat::boardJson, DorelFormat::previewPng}) {
        if (snapshot.files.contains(name))
            members.append({name, snapshot.files.value(name), {}});
    }
    for (const QString &picture : snapshot.pictures)
        members.append({picture, {}, folder + QLatin1Char('/') + picture});
    members.append(carried);
    return DorelWriter::write(path, members);
}

} // namespace

CanvasDocument::CanvasDocument(std::unique_ptr<CanvasViewState> viewState, QObject *parent)
    : Document(parent)
    , m_store(new CanvasStore(newWorkingFolder(), this))
    , m_viewState(std::move(viewState))
{
    if (m_viewState)
        m_viewState->setStore(m_store);
    m_store->setUndoManager(undoManager());
    undoManager()->setLevelsOfUndo(levelsOfUndo);
    installStoreCallbacks();
}

CanvasDocument::~CanvasDocument()
{
    // An export reads the store and its working folder from the write queue.
    waitForWrites();
}

QString CanvasDocument::workingRoot()
{
    static const QString root = [] {
        const QString folder = Paths::applicationSupport() + QStringLiteral("/Tavelko Working");
        QDir().mkpath(folder);
        return folder;
    }();
    return root;
}

QString CanvasDocument::fileExtension() const
{
    return DorelFormat::fileExtension;
}

void CanvasDocument::installStoreCallbacks()
{
    QPointer<CanvasDocument> self(this);
    m_store->onChange = [self] {
        if (self)
            self->updateChangeCount(ChangeKind::Done);
    };
    m_store->onTyping = m_store->onChange;
    m_store->onThemeChange = [self] {
        if (self)
            Q_EMIT self->themeChanged();
    };
    m_store->onItemsGone = [self](const QSet<QUuid> &ids) {
        if (!self || !self->m_viewState)
            return;
        const auto zoomed = self->m_viewState->zoomedImage();
        if (zoomed && ids.contains(*zoomed))
            self->m_viewState->dropImageZoom();
    };
}

void CanvasDocument::saveToUrl(const QUrl &url, SaveOperation operation, Completion completion)
{
    if (m_incomplete && !fileUrl().isEmpty() && url == fileUrl() && operation != SaveOperation::SaveAs) {
        if (completion)
            completion(incompleteRefusal());
        return;
    }
    Document::saveToUrl(url, operation, std::move(completion));
}

Document::WriteJob CanvasDocument::prepareWrite(SaveOperation operation)
{
    Q_UNUSED(operation)
    // The preview member is whatever "preview.png" the folder holds; the renderer keeps it.
    QByteArray canvasJson;
    const bool saved = m_store->saveItems(&canvasJson);
    const QString folder = m_store->folder();
    const SaveSnapshot snapshot = capture(
        folder, m_store->referencedPictureNames(), saved ? std::optional(canvasJson) : std::nullopt);
    const QSet<QString> missingAtOpen = m_store->missingAtOpen();
    const auto lastSaveBytes = m_lastSaveBytes;
    const QList<DorelMember> carried = m_carried;
    return [snapshot, folder, missingAtOpen, carried, lastSaveBytes](const QString &path) {
        const DocumentError error = writePackage(path, snapshot, folder, missingAtOpen, carried);
        if (!error)
            lastSaveBytes->store(QFileInfo(path).size());
        return error;
    };
}

void CanvasDocument::autosave(bool implicitlyCancellable, Completion completion)
{
    const double now = platform().clock->monotonic();
    const double elapsed = now - m_lastAutosave;
    if (implicitlyCancellable && lastSaveBytes() > largeDocumentBytes
        && elapsed < largeDocumentAutosaveInterval) {
        if (completion)
            completion(DocumentError::of(DocumentErrorKind::Cancelled));
        if (m_retryQueued)
            return;
        m_retryQueued = true;
        const double delay
            = std::max(1.0, largeDocumentAutosaveInterval - (platform().clock->monotonic() - m_lastAutosave));
        QPointer<CanvasDocument> self(this);
        platform().mainQueue->asyncAfter(delay, [self] {
            if (self)
                self->retryAutosave();
        });
        return;
    }
    m_lastAutosave = now;
    Document::autosave(implicitlyCancellable, std::move(completion));
}

void CanvasDocument::retryAutosave()
{
    m_retryQueued = false;
    if (isClosed() || !hasUnautosavedChanges())
        return;
    m_lastAutosave = platform().clock->monotonic();
    Document::autosave(false, {});
}

QByteArray CanvasDocument::packageData(DocumentError *error)
{
    const QString path = QDir::tempPath() + QStringLiteral("/package-")
        + QUuid::createUuid().toString(QUuid::Id128) + QLatin1Char('.') + DorelFormat::fileExtension;
    const DocumentError failure = writeSynchronously(QUrl::fromLocalFile(path), SaveOperation::SaveTo);
    QByteArray data;
    QFile file(path);
    if (!failure && file.open(QIODevice::ReadOnly))
        data = file.readAll();
    file.remove();
    if (error)
        *error = failure     ? failure
            : data.isEmpty() ? DocumentError::of(DocumentErrorKind::WriteFailed)
                             : DocumentError();
    return data;
}

DocumentError CanvasDocument::readPackage(const QString &path)
{
    DorelReader reader(path);
    if (DocumentError error = reader.open())
        return error;
    const QString staging = m_store->folder() + QStringLiteral("-new");
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging))
        return DocumentError::of(DocumentErrorKind::WriteFailed);
    QStringList skipped;
    QList<DorelMember> carried;
    if (DocumentError error = reader.extractTo(staging, &skipped, &carried)) {
        QDir(staging).removeRecursively();
        return error;
    }
    if (DocumentError error = replaceWorkingFolder(staging))
        return error;
    // The carried copies moved with the folder.
    for (DorelMember &member : carried) {
        if (!member.sourcePath.isEmpty())
            member.sourcePath = m_store->folder() + member.sourcePath.mid(staging.size());
    }
    m_carried = std::move(carried);
    m_store->load();
    // Items that did not decode and members left out would both be lost by saving over
    // the original; members of a later version are carried over and lose nothing.
    if (m_store->droppedCount() > 0 || !skipped.isEmpty())
        m_incomplete = true;
    restoreViewState();
    return {};
}

DocumentError CanvasDocument::replaceWorkingFolder(const QString &staging)
{
    // The old folder is set aside, not removed, until the new one is in place: a failed
    // move never leaves the document without a folder.
    const QString folder = m_store->folder();
    const QString aside = folder + QStringLiteral("-old");
    QDir(aside).removeRecursively();
    const bool hadFolder = QFileInfo(folder).isDir();
    const DocumentError failed = DocumentError::of(DocumentErrorKind::WriteFailed);
    if (hadFolder && !QDir().rename(folder, aside)) {
        QDir(staging).removeRecursively();
        return failed;
    }
    if (!QDir().rename(staging, folder)) {
        if (hadFolder)
            QDir().rename(aside, folder);
        QDir(staging).removeRecursively();
        return failed;
    }
    QDir(aside).removeRecursively();
    return {};
}

void CanvasDocument::restoreViewState()
{
    if (m_viewState) {
        m_viewState->dropImageZoom();
        m_viewState->setShowingTemplates(false);
        m_viewState->apply(m_store->meta);
    }
    Q_EMIT themeChanged();
}

void CanvasDocument::willClose()
{
    m_store->saveItems();
    QDir(m_store->folder()).removeRecursively();
}

void CanvasDocument::addClip(const ClipItem &clip, const HistoryStore &history)
{
    m_store->addClip(clip, history.imagesFolder(), visibleRect());
}
