#include "canvas/document/canvas_document.h"

#include "canvas/board/canvas_viewport.h"
#include "canvas/document/canvas_settings.h"
#include "canvas/document/canvas_toolbar.h"
#include "canvas/document/canvas_view_state.h"
#include "canvas/document/canvas_window.h"
#include "canvas/document/canvas_window_placement.h"
#include "canvas/document/dorel_format.h"
#include "canvas/document/dorel_reader.h"
#include "canvas/document/dorel_writer.h"
#include "canvas/model/canvas_item.h"
#include "canvas/model/canvas_store.h"
#include "history/history_store.h"
#include "platform/alerts.h"
#include "platform/clock.h"
#include "platform/defaults.h"
#include "platform/disk_space.h"
#include "platform/document_controller.h"
#include "platform/file_utils.h"
#include "platform/held_folder.h"
#include "platform/main_queue.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/screens.h"
#include "platform/undo_manager.h"
#include "ui/window_utils.h"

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

// `canvasJson` is what was just written as "canvas.json"; without it the file is read. Read and
// listed through the folder held, as the store writes it: never what a link at or inside it shows.
SaveSnapshot capture(const std::shared_ptr<const HeldFolder> &folder, const QSet<QString> &referenced,
    const std::optional<QByteArray> &canvasJson)
{
    SaveSnapshot snapshot;
    if (canvasJson)
        snapshot.files.insert(DorelFormat::canvasJson, *canvasJson);
    for (const QString &name : {DorelFormat::canvasJson, DorelFormat::boardJson, DorelFormat::previewPng}) {
        if (snapshot.files.contains(name) || !folder)
            continue;
        if (const std::optional<QByteArray> bytes = folder->read(name, DorelFormat::maxMemberBytes))
            snapshot.files.insert(name, *bytes);
    }
    QStringList entries = folder ? folder->files() : QStringList();
    entries.sort();
    for (const QString &entry : entries) {
        if (isValidPictureName(entry) && referenced.contains(entry))
            snapshot.pictures.append(entry);
    }
    const QSet<QString> present(entries.begin(), entries.end());
    snapshot.missing = referenced - present;
    return snapshot;
}

// What a write left out of the file it made.
struct LeftOut
{
    // Carried members that changed or went away in the file they are copied from.
    QStringList changed;
    // Members beyond the most a file may hold.
    QStringList overLimit;
};

// Members too large to unpack that the file they are copied from no longer holds as they were,
// looked for in the file now at the document's path: a copy put back there, or the version the
// user chose to replace. That file, held until the write is done, when it gave any.
std::shared_ptr<const HeldFile> findAtPath(QList<DorelMember> &members, const QString &documentPath)
{
    std::unique_ptr<DorelReader> reader;
    bool found = false;
    for (DorelMember &member : members) {
        if (member.archivePath.isEmpty() || DorelWriter::holdsAsStored(member))
            continue;
        if (!reader) {
            reader = std::make_unique<DorelReader>(documentPath);
            if (documentPath.isEmpty() || reader->open())
                return nullptr;
        }
        if (reader->holdsAsStored(member)) {
            member.archivePath = reader->heldFile()->path();
            found = true;
        }
    }
    return found ? reader->heldFile() : nullptr;
}

// Packs exactly what the snapshot names, and the carried members; pictures are read from the
// folder held as they are written. With `missingAtOpen`, a picture missing now that was there at
// the open fails the write.
DocumentError writePackage(const QString &path, const SaveSnapshot &snapshot,
    const std::shared_ptr<const HeldFolder> &folder, const std::optional<QSet<QString>> &missingAtOpen,
    QList<DorelMember> carried, const QString &documentPath, LeftOut *leftOut)
{
    const DocumentError failed = DocumentError::of(DocumentErrorKind::WriteFailed);
    if (!snapshot.files.contains(DorelFormat::canvasJson))
        return failed;
    // A picture that was there when the file was opened has vanished: writing would lose it.
    if (missingAtOpen && !(snapshot.missing - *missingAtOpen).isEmpty())
        return failed;
    QList<DorelMember> members;
    for (const QString &name : {DorelFormat::canvasJson, DorelFormat::boardJson, DorelFormat::previewPng}) {
        if (snapshot.files.contains(name))
            members.append({name, snapshot.files.value(name), {}});
    }
    for (const QString &picture : snapshot.pictures) {
        DorelMember member {picture, {}, picture};
        member.sourceFolder = folder;
        members.append(member);
    }
    // Held until the file is written.
    const std::shared_ptr<const HeldFile> atPath = findAtPath(carried, documentPath);
    members.append(carried);
    // A file with more members could not be read back: the preview goes first, as it is made
    // again, then what comes last.
    if (members.size() > DorelFormat::maxMembers) {
        const auto preview = std::find_if(members.begin(), members.end(),
            [](const DorelMember &member) { return member.name == DorelFormat::previewPng; });
        if (preview != members.end()) {
            leftOut->overLimit.append(preview->name);
            members.erase(preview);
        }
    }
    while (members.size() > DorelFormat::maxMembers)
        leftOut->overLimit.append(members.takeLast().name);
    return DorelWriter::write(path, members, &leftOut->changed);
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
    connect(m_store, &CanvasStore::itemsWritten, this, &CanvasDocument::noteStoreWrite);
    connect(this, &Document::changed, this, &CanvasDocument::updateFrameAutosaveName);
    // A file that could not be held is followed through moves and renames by its name.
    connect(this, &Document::changed, this, [this] {
        if (!fileUrl().isEmpty() && m_origin && !m_origin->isHeld())
            holdOrigin(fileUrl().toLocalFile());
    });
}

CanvasDocument::~CanvasDocument()
{
    // An export reads the store and its working folder from the write queue.
    waitForWrites();
    delete m_window;
}

CanvasViewport *CanvasDocument::viewport() const
{
    return dynamic_cast<CanvasViewport *>(m_viewState.get());
}

QString CanvasDocument::workingRoot()
{
    // Made again on each call: a link at the name is followed only when the user put it there
    // for a folder of their own, and any other is replaced, never written through.
    const QString folder = Paths::applicationSupport() + QStringLiteral("/Tavelko Working");
    FileUtils::makePrivateFolder(folder, FileUtils::LinkAtFolder::FollowOwn);
    return folder;
}

bool CanvasDocument::needsOrigin() const
{
    return std::any_of(m_carried.cbegin(), m_carried.cend(),
        [](const DorelMember &member) { return !member.archivePath.isEmpty(); });
}

void CanvasDocument::holdOrigin(const QString &path)
{
    if (!needsOrigin()) {
        m_origin.reset();
        return;
    }
    auto held = std::make_shared<const HeldFile>(path);
    // A file that cannot be opened leaves the one held, which holds the members still.
    if (held->isHeld() || !m_origin || !m_origin->isHeld())
        m_origin = std::move(held);
}

void CanvasDocument::adoptOrigin(std::shared_ptr<const HeldFile> held)
{
    if (!needsOrigin())
        m_origin.reset();
    else if (held && held->isHeld())
        m_origin = std::move(held);
}

void CanvasDocument::continueFrom(const Document &source)
{
    // Members too large to unpack were copied into the passing file, which is gone by now.
    if (const auto *canvas = dynamic_cast<const CanvasDocument *>(&source))
        m_origin = canvas->m_origin;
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
    const bool ownFile = operation == SaveOperation::Save || operation == SaveOperation::SaveAs
        || operation == SaveOperation::Autosave;
    QPointer<CanvasDocument> self(this);
    const auto written = std::make_shared<WrittenFile>();
    m_nextWrite = written;
    Document::saveToUrl(
        url, operation, [self, ownFile, url, written, completion](const DocumentError &error) {
            // The file just written holds the carried members now, held since it was written.
            if (self && ownFile && !error) {
                if (written->held)
                    self->adoptOrigin(written->held);
                else
                    self->holdOrigin(url.toLocalFile());
            }
            if (completion)
                completion(error);
        });
    m_nextWrite.reset();
}

Document::WriteJob CanvasDocument::prepareWrite(SaveOperation operation)
{
    // A copy elsewhere leaves the document's own files as they were.
    if (operation != SaveOperation::SaveTo)
        m_store->metaUnwritten = false;
    // The preview member is whatever "preview.png" the folder holds; the renderer keeps it,
    // and writes it now when it has not yet.
    m_store->writePreviewIfMissing();
    QByteArray canvasJson;
    m_store->saveItems(&canvasJson);
    const QString folderPath = m_store->folder();
    const std::shared_ptr<const HeldFolder> folder = m_store->heldFolder();
    // The items as they are now, even when the working folder's disk is full.
    const SaveSnapshot snapshot = capture(folder, m_store->referencedPictureNames(),
        canvasJson.isEmpty() ? std::nullopt : std::optional(canvasJson));
    // Only a write over the document's own file would lose a picture gone since the open; a
    // copy elsewhere is made whatever is missing.
    const bool overOwnFile = operation == SaveOperation::Save || operation == SaveOperation::Autosave;
    const auto missingAtOpen = overOwnFile ? std::optional(m_store->missingAtOpen()) : std::nullopt;
    const auto lastSaveBytes = m_lastSaveBytes;
    QList<DorelMember> carried = m_carried;
    // Members too large to unpack come from the file that holds them now, open until written.
    // One left out is looked for again where it was last missed: the file just written lacks it.
    for (DorelMember &member : carried) {
        const bool missed = m_leftOutOrigin && m_leftOut.contains(member.name);
        const auto &from = missed ? m_leftOutOrigin : m_origin;
        if (!member.archivePath.isEmpty() && from)
            member.archivePath = from->path();
        // Copies in the working folder are read through it too.
        if (folder && member.sourcePath.startsWith(folderPath + QLatin1Char('/'))) {
            member.sourcePath = member.sourcePath.mid(folderPath.size() + 1);
            member.sourceFolder = folder;
        }
    }
    const bool holdWritten = needsOrigin();
    const auto written = m_nextWrite ? m_nextWrite : std::make_shared<WrittenFile>();
    const QPointer<CanvasDocument> self(this);
    return [snapshot, folder, missingAtOpen, carried, lastSaveBytes,
               sought = m_leftOutOrigin ? m_leftOutOrigin : m_origin, holdWritten, written,
               documentPath = fileUrl().toLocalFile(), self](const QString &path) {
        LeftOut leftOut;
        const DocumentError error
            = writePackage(path, snapshot, folder, missingAtOpen, carried, documentPath, &leftOut);
        if (error)
            return error;
        lastSaveBytes->store(QFileInfo(path).size());
        // Held before the file takes its name, so nothing put there meanwhile is taken for it.
        if (holdWritten)
            written->held = std::make_shared<const HeldFile>(path);
        platform().mainQueue->async([self, leftOut, sought] {
            if (self)
                self->noteLeftOut(leftOut.changed, leftOut.overLimit, sought);
        });
        return error;
    };
}

void CanvasDocument::noteLeftOut(
    const QStringList &changed, const QStringList &overLimit, const std::shared_ptr<const HeldFile> &sought)
{
    // The members stay carried: a file put back gives them again at the next save. Told once
    // for as long as the same ones stay out.
    const bool toldAlready = changed == m_leftOut;
    m_leftOut = changed;
    m_leftOutOrigin = changed.isEmpty() ? nullptr : sought;
    if ((toldAlready || changed.isEmpty()) && overLimit.isEmpty())
        return;
    QStringList notices;
    if (changed.size() == 1) {
        notices.append(QStringLiteral("1 part of the original file was left out of the save: it changed or "
                                      "went away since the canvas was opened."));
    } else if (!changed.isEmpty()) {
        notices.append(QStringLiteral("%1 parts of the original file were left out of the save: they changed "
                                      "or went away since the canvas was opened.")
                           .arg(changed.size()));
    }
    if (!overLimit.isEmpty()) {
        const QString parts = overLimit.size() == 1
            ? QStringLiteral("1 part of the canvas was")
            : QStringLiteral("%1 parts of the canvas were").arg(overLimit.size());
        notices.append(QStringLiteral("%1 left out of the save: a file holds at most %2 parts.")
                           .arg(parts, QString::number(DorelFormat::maxMembers)));
    }
    showNotice(notices.join(QLatin1Char(' ')));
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
    // The view is no edit, so no count of edits says that the autosaved copy of an untitled
    // canvas lacks it; before quitting, that copy is what the canvas comes back from.
    const QUrl autosaved = autosavedContentsFileUrl();
    if (!implicitlyCancellable && m_store->metaUnwritten && fileUrl().isEmpty() && isDocumentEdited()
        && !hasUnautosavedChanges() && !autosaved.isEmpty()) {
        saveToUrl(autosaved, SaveOperation::AutosaveElsewhere, std::move(completion));
        return;
    }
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
    // Only this user may read the whole canvas while it passes through the file.
    const QString path = Paths::userTemporary() + QStringLiteral("/package-")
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
    return prepareRead(path)()();
}

Document::ReadJob CanvasDocument::prepareRead(const QString &path)
{
    const QPointer<CanvasDocument> self(this);
    const QString staging = m_store->folder() + QStringLiteral("-new");
    return [self, path, staging]() -> MainStep {
        auto unpacked = std::make_shared<Unpacked>(unpack(path, staging));
        return [self, staging, unpacked] {
            if (unpacked->error)
                return unpacked->error;
            if (!self) {
                FileUtils::removeEntry(staging);
                return DocumentError::of(DocumentErrorKind::Cancelled);
            }
            return self->adoptUnpacked(staging, std::move(*unpacked));
        };
    };
}

CanvasDocument::Unpacked CanvasDocument::unpack(const QString &path, const QString &staging)
{
    Unpacked unpacked;
    DorelReader reader(path);
    if ((unpacked.error = reader.open()))
        return unpacked;
    // Members left in the file are copied from the very file read here, however it is renamed,
    // removed or rewritten at its path afterwards.
    unpacked.origin = reader.heldFile();
    FileUtils::removeEntry(staging);
    if (!FileUtils::makePrivateFolder(staging, FileUtils::LinkAtFolder::Replace)) {
        unpacked.error = DocumentError::of(DocumentErrorKind::WriteFailed);
        return unpacked;
    }
    const qint64 available = DiskSpace::current().availableBytes(staging);
    if ((unpacked.error = reader.extractTo(
             staging, &unpacked.skipped, &unpacked.carried, DorelReader::maxExtractedBytes, available)))
        FileUtils::removeEntry(staging);
    return unpacked;
}

DocumentError CanvasDocument::adoptUnpacked(const QString &staging, Unpacked unpacked)
{
    // A save still on its way would land in the folder that replaces this one.
    m_store->finishSaves();
    if (DocumentError error = replaceWorkingFolder(staging))
        return error;
    // The carried copies moved with the folder.
    for (DorelMember &member : unpacked.carried) {
        if (!member.sourcePath.isEmpty())
            member.sourcePath = m_store->folder() + member.sourcePath.mid(staging.size());
    }
    m_carried = std::move(unpacked.carried);
    m_origin.reset();
    adoptOrigin(unpacked.origin);
    m_store->load();
    // Items that did not decode and members left out would both be lost by saving over
    // the original, and so would a file that a save cannot hold; members of a later version
    // and those too large to unpack are carried over and lose nothing.
    const qsizetype overLimit = savedMemberCount() - DorelFormat::maxMembers;
    m_unreadableCount
        = m_store->droppedCount() + int(unpacked.skipped.size()) + int(std::max<qsizetype>(overLimit, 0));
    if (m_unreadableCount > 0)
        m_incomplete = true;
    restoreViewState();
    return {};
}

qsizetype CanvasDocument::savedMemberCount() const
{
    const QDir folder(m_store->folder());
    const bool board = folder.exists(DorelFormat::boardJson);
    // A save makes the preview of a canvas that has none.
    const bool preview = folder.exists(DorelFormat::previewPng) || !m_store->items().isEmpty();
    const QSet<QString> pictures = m_store->referencedPictureNames() - m_store->missingAtOpen();
    return 1 + qsizetype(board) + qsizetype(preview) + pictures.size() + m_carried.size();
}

DocumentError CanvasDocument::replaceWorkingFolder(const QString &staging)
{
    // The old folder is set aside, not removed, until the new one is in place: a failed
    // move never leaves the document without a folder.
    const QString folder = m_store->folder();
    const QString aside = folder + QStringLiteral("-old");
    FileUtils::removeEntry(aside);
    const bool hadFolder = QFileInfo(folder).isDir();
    const DocumentError failed = DocumentError::of(DocumentErrorKind::WriteFailed);
    if (hadFolder && !QDir().rename(folder, aside)) {
        FileUtils::removeEntry(staging);
        return failed;
    }
    if (!QDir().rename(staging, folder)) {
        if (hadFolder)
            QDir().rename(aside, folder);
        FileUtils::removeEntry(staging);
        return failed;
    }
    FileUtils::removeEntry(aside);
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
    if (m_toolbar)
        m_toolbar->updatePeekTimer(false);
    if (m_window) {
        m_window->saveFrame();
        // Closed like any window, so the window manager sees it go.
        m_window->close();
        m_window->deleteLater();
    }
    m_store->saveItems();
    m_store->finishSaves();
    // Edits no save could write stay on disk, to come back at the next start.
    if (hasUnwrittenEdits() && keepWorkingFolder())
        return;
    FileUtils::removeEntry(m_store->folder());
}

bool CanvasDocument::keepWorkingFolder()
{
    // Named after the autosaved file it replaces, so that file comes back only once.
    const QString autosaved = QFileInfo(autosavedContentsFileUrl().toLocalFile()).completeBaseName();
    const QString id = QUuid::fromString(autosaved).isNull()
        ? QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
        : autosaved;
    const QString kept = workingRoot() + QLatin1Char('/') + keptPrefix + id;
    const QFileInfo folder(m_store->folder());
    if (!folder.isDir() || folder.isSymLink() || QFileInfo(kept).exists() || QFileInfo(kept).isSymLink()
        || !QDir().rename(folder.filePath(), kept))
        return false;
    nameKeptChanges(id, keptChangesName());
    AlertRequest alert;
    alert.messageText = QStringLiteral("“%1” couldn't be saved.").arg(displayName());
    // What the folder holds is what its last write put there.
    alert.informativeText = m_storeWriteFailed
        ? QStringLiteral("The changes made before the disk became full are kept, and the canvas comes back "
                         "%1. Later changes couldn't be written and are lost.")
              .arg(nextStartText())
        : QStringLiteral("Its changes are kept, and the canvas comes back %1.").arg(nextStartText());
    alert.buttons = {QStringLiteral("OK")};
    platform().alerts->runModal(alert);
    return true;
}

void CanvasDocument::noteStoreWrite(bool written)
{
    const bool told = m_storeWriteFailed;
    m_storeWriteFailed = !written;
    // Said once, while it can still help; closing says it in its own words.
    if (written || told || isClosed())
        return;
    AlertRequest alert;
    alert.messageText = QStringLiteral("Changes to “%1” can't be written.").arg(displayName());
    alert.informativeText = QStringLiteral(
        "The disk may be full. Until a change can be written again, new changes are lost when the "
        "canvas closes; File \u203A Save As can keep them on another disk.");
    alert.buttons = {QStringLiteral("OK")};
    alert.style = AlertRequest::Style::Warning;
    platform().alerts->runModal(alert);
}

bool CanvasDocument::adoptKeptFolder(const QString &kept)
{
    const QFileInfo info(kept);
    if (!info.isDir() || info.isSymLink())
        return false;
    m_store->finishSaves();
    const QString folder = m_store->folder();
    // The new document's folder is still empty.
    FileUtils::removeEntry(folder);
    if (!QDir().rename(kept, folder)) {
        m_store->holdFolder();
        return false;
    }
    m_store->load();
    restoreViewState();
    return true;
}

void CanvasDocument::addClip(const ClipItem &clip, const HistoryStore &history)
{
    m_store->addClip(clip, history.imagesFolder(), visibleRect());
}

void CanvasDocument::commitViewport()
{
    if (CanvasViewport *view = viewport())
        view->commit();
}

QString CanvasDocument::unreadableItemsNotice(int count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items"))
        + QStringLiteral(" couldn't be read. Use File \u203A Duplicate to keep your changes.");
}

CanvasWindow *CanvasDocument::window() const
{
    return m_window;
}

CanvasToolbar *CanvasDocument::toolbar()
{
    if (!m_toolbar)
        m_toolbar = new CanvasToolbar(this);
    return m_toolbar;
}

void CanvasDocument::showWindows()
{
    if (!m_window && !showWindow())
        return;
    m_window->bringForward();
}

bool CanvasDocument::hasVisibleWindow() const
{
    return m_window && m_window->isShownNotMinimized();
}

void CanvasDocument::hideWindows()
{
    if (m_window)
        m_window->hide();
}

bool CanvasDocument::ownsActiveWindow() const
{
    return m_window && m_window->isActiveWindow();
}

QWidget *CanvasDocument::dialogWindow() const
{
    return m_window;
}

bool CanvasDocument::showWindow()
{
    if (!viewport() || isClosed())
        return false;
    m_window = makeWindow();
    if (m_incomplete) {
        const QPointer<CanvasDocument> self(this);
        platform().mainQueue->asyncAfter(noticeDelay, [self] {
            if (self && self->viewport())
                self->viewport()->showNotice(unreadableItemsNotice(self->m_unreadableCount));
        });
    }
    return true;
}

CanvasWindow *CanvasDocument::makeWindow()
{
    CanvasToolbar &bar = *toolbar();
    auto *window = new CanvasWindow(this, bar);
    CanvasPlacement placement;
    placement.screens = platform().screens->screens();
    placement.mainScreenIndex = platform().screens->mainScreenIndex();
    placement.mouse = mouseLocation();
    placement.size = window->size();
    if (!fileUrl().isEmpty()) {
        const QString name = CanvasWindowPlacement::frameName(fileUrl().toLocalFile());
        if (const auto saved = platform().defaults->stringValue(name))
            placement.savedFrame = CanvasWindowPlacement::frameFromString(*saved);
        window->setFrameName(name);
        m_frameUrl = fileUrl();
    }
    if (DocumentController *controller = DocumentController::shared()) {
        for (Document *document : controller->documents()) {
            auto *other = qobject_cast<CanvasDocument *>(document);
            if (other && other != this && other->hasVisibleWindow()) {
                placement.cascadeFrom = other->window()->screenFrame();
                break;
            }
        }
    }
    window->setScreenFrame(CanvasWindowPlacement::place(placement));
    bar.setWindow(window);
    bar.setChromeHidden(bar.chromeHidden(), 0);
    bar.applyAppearance();
    connect(this, &CanvasDocument::themeChanged, &bar, &CanvasToolbar::applyAppearance);
    window->setKeepOnTop(CanvasSettings::shared().keepOnTop());
    return window;
}

void CanvasDocument::updateFrameAutosaveName()
{
    if (fileUrl().isEmpty() || fileUrl() == m_frameUrl)
        return;
    m_frameUrl = fileUrl();
    if (m_window)
        m_window->setFrameName(CanvasWindowPlacement::frameName(fileUrl().toLocalFile()));
}
