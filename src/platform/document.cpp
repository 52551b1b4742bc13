/*
 * Carries a document's contents between memory and disk and keeps count of what is still unsaved.
 * Undo manager signals move a change count and a generation. Saves and autosaves meet in
 * saveToUrl, which takes a snapshot, has it written on one serial queue shared by all documents,
 * and hands the outcome to finishWrite, which updates the edited state. The remembered file
 * version and the newest written generation are shared with the queue through shared pointers, so
 * the write step itself does not touch the document object. Closing drains that queue before the
 * document ends.
 */
#include "platform/document.h"

#include "platform/alerts.h"
#include "platform/document_controller.h"
#include "platform/file_utils.h"
#include "platform/file_version.h"
#include "platform/held_file.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/process_table.h"
#include "platform/serial_queue.h"
#include "platform/undo_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

SerialQueue &writeQueue()
{
    // One queue for every document: a document never has two writes running, and close
    // and quit can wait for all of them.
    return platform().dispatcher->serialQueue(QStringLiteral("tavelko.document.write"));
}

// Partial files are named ".<document file name>.tavelko-partial-<pid>-<random>...", so that a
// write killed midway leaves a file that can be told apart from every other program's.
const QString partialMarker = QStringLiteral(".tavelko-partial-");

QString partialPrefix(const QFileInfo &target)
{
    // For "notes.txt" this gives ".notes.txt.tavelko-partial-"; the leading dot hides the file on
    // Unix, and the full file name keeps the partials of "notes.txt" and "notes.md" apart.
    return QLatin1Char('.') + target.fileName() + partialMarker;
}

// Removes what killed writes of this program left beside the document: only files under our
// partial name for this very document, and only of processes that no longer run.
void removeStalePartials(const QString &target)
{
    const ProcessTable *table = platform().processes;
    const auto processes = table ? table->snapshot() : std::nullopt;
    // Without a process list there is no telling a dead writer's file from a live one's, so
    // nothing is removed.
    if (!processes)
        return;
    QSet<qint64> running;
    for (const ProcessEntry &process : *processes)
        running.insert(process.pid);
    const QFileInfo info(target);
    const QString prefix = partialPrefix(info);
    const QDir folder = info.absoluteDir();
    // The names start with a dot, so without QDir::Hidden the listing would skip the very files
    // looked for.
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.startsWith(prefix))
            continue;
        bool ok = false;
        // The process id is what stands between the prefix and the next dash: a rest of
        // "4321-9f0c..." gives 4321. A rest that does not start with a plain number leaves ok
        // false, and the file stays.
        const qint64 pid = name.mid(prefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
        // Our own id is left out even though it is surely running: the check then holds whatever
        // the snapshot contains. An id that the system has given to a new process merely delays
        // the removal.
        if (ok && pid > 0 && pid != QCoreApplication::applicationPid() && !running.contains(pid))
            QFile::remove(folder.filePath(name));
    }
}

// Runs the job into a temporary file next to the target and moves it into place, so the
// old file stays whole until the new one is complete. With `expected`, a file at the target that
// is no longer the version it gives is left as it is. `written` gets the version put in place.
DocumentError writeInPlace(const Document::WriteJob &job, const QString &target,
    const std::function<std::optional<FileVersion>()> &expected = {},
    std::optional<FileVersion> *written = nullptr)
{
    const QFileInfo info(target);
    const QFileInfo folder(info.absolutePath());
    // Both checks come before the job runs, so a missing folder or a read-only target costs no
    // writing. The target needs its own check because a rename asks for rights on the folder, not
    // on the file it replaces.
    if (!folder.isDir())
        return DocumentError::of(DocumentErrorKind::WriteFailed);
    if (!folder.isWritable() || (info.exists() && !info.isWritable()))
        return DocumentError::of(DocumentErrorKind::NoPermission);
    removeStalePartials(target);
    // The temporary file has to be in the target's own folder: a rename is atomic only within one
    // file system. The process id lets removeStalePartials judge the file later, and the random
    // part keeps two writes of this process apart.
    const QString temporary = info.absolutePath() + QLatin1Char('/') + partialPrefix(info)
        + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::Id128);
    // An error converts to true, so this branch is the failed write; whatever the job managed to
    // write goes, and the target has not been touched yet.
    if (DocumentError error = job(temporary)) {
        QFile::remove(temporary);
        return error;
    }
    // Checked once more at the last moment: a sync tool may have written it meanwhile.
    if (expected && Document::changedSince(target, expected())) {
        QFile::remove(temporary);
        return Document::changedElsewhereError();
    }
    // Held across the rename, which moves the file's change time: what is remembered is the
    // version the rename put in place, so our own save is never taken for another program's.
    const HeldFile placed(temporary);
    // Read through the open descriptor, not the path, so that before and after describe the same
    // file even if another program puts a different one at the target in between.
    const std::optional<FileVersion> before = FileVersion::ofOpen(placed.descriptor());
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        // errno is read before the removal below, which may overwrite it.
        const bool denied = errno == EACCES || errno == EPERM;
        QFile::remove(temporary);
        return DocumentError::of(denied ? DocumentErrorKind::NoPermission : DocumentErrorKind::WriteFailed);
    }
    if (written) {
        // When more changed than the rename accounts for, the version from before the rename is
        // handed back. It does not match the file now on disk, so the next save over it finds a
        // difference and stops.
        const std::optional<FileVersion> after = FileVersion::ofOpen(placed.descriptor());
        // A change beyond the rename's own is another program's, and stays seen as one.
        *written = before && after && after->isRenamedFrom(*before) ? after : before;
    }
    return {};
}

} // namespace

Document::Document(QObject *parent)
    : QObject(parent)
    , m_undoManager(new UndoManager(this))
{
    // One closed undo group counts as one change, however many actions it holds. These three
    // connections keep the edited state in step with the undo stack without subclasses having to
    // report their edits.
    connect(m_undoManager, &UndoManager::didCloseUndoGroup, this,
        [this] { updateChangeCount(ChangeKind::Done); });
    connect(
        m_undoManager, &UndoManager::didUndoChange, this, [this] { updateChangeCount(ChangeKind::Undone); });
    connect(
        m_undoManager, &UndoManager::didRedoChange, this, [this] { updateChangeCount(ChangeKind::Redone); });
}

Document::~Document()
{
    // The timer's callback checks a QPointer as well, so a work item that can no longer be
    // cancelled does nothing.
    if (m_autosaveWork)
        m_autosaveWork->cancel();
}

void Document::setFileUrl(const QUrl &url)
{
    // An unchanged URL emits nothing, so listeners don't refresh for it.
    if (m_fileUrl == url)
        return;
    m_fileUrl = url;
    Q_EMIT changed();
}

QString Document::displayName() const
{
    // completeBaseName cuts just the last extension: "report.v2.txt" shows as "report.v2". A
    // file's name goes before any name set by setDisplayName.
    if (!m_fileUrl.isEmpty())
        return QFileInfo(m_fileUrl.toLocalFile()).completeBaseName();
    if (!m_displayName.isEmpty())
        return m_displayName;
    // A document no controller named yet is still called something in every text.
    return m_untitledName.isEmpty() ? QStringLiteral("Untitled") : m_untitledName;
}

void Document::setDisplayName(const QString &name)
{
    m_displayName = name;
    Q_EMIT changed();
}

// Keeps two numbers with different jobs. The change count says whether the document differs from
// its saved state, and goes back down on undo; the generation grows with each edit, undo and redo,
// so a write can tell whether the contents moved on since its snapshot.
void Document::updateChangeCount(ChangeKind kind)
{
    switch (kind) {
    case ChangeKind::Done:
    case ChangeKind::Redone:
        ++m_changeCount;
        ++m_generation;
        break;
    case ChangeKind::Undone:
        // May go below zero: edit, save, undo gives 1, 0, -1. The document then counts as edited,
        // since isDocumentEdited tests for anything but zero.
        --m_changeCount;
        ++m_generation;
        break;
    case ChangeKind::Cleared:
        m_changeCount = 0;
        // Clearing does not advance the generation; marking it as autosaved leaves nothing for the
        // timer to do.
        m_autosavedGeneration = m_generation;
        break;
    }
    if (hasUnautosavedChanges())
        scheduleAutosave();
    Q_EMIT changed();
}

bool Document::canAsynchronouslyWrite(SaveOperation operation) const
{
    Q_UNUSED(operation)
    return false;
}

void Document::setAutosaveEnabled(bool on)
{
    m_autosaveEnabled = on;
    // Changes made while autosaving was off get their timer now instead of waiting for the next
    // edit.
    if (on && hasUnautosavedChanges())
        scheduleAutosave();
}

void Document::scheduleAutosave()
{
    // A pending timer is left running, not restarted, so steady typing can't push the autosave
    // away: with a delay of 5 seconds, edits at 0 and 3 seconds lead to one autosave at 5.
    if (!m_autosaveEnabled || m_closed || (m_autosaveWork && !m_autosaveWork->isCancelled()))
        return;
    QPointer<Document> self(this);
    m_autosaveWork = platform().mainQueue->asyncAfter(autosavingDelay, [self] {
        if (!self)
            return;
        // Reset before autosaving, because a work item still held here would make scheduleAutosave
        // refuse the next timer.
        self->m_autosaveWork.reset();
        self->autosave(true, {});
    });
}

namespace {

DocumentError checkReadable(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return DocumentError::of(DocumentErrorKind::NoSuchFile);
    if (!info.isReadable()) {
        return DocumentError {DocumentErrorKind::NoPermission,
            QStringLiteral("The file couldn't be opened because you don't have permission to view it."), {}};
    }
    return {};
}

} // namespace

DocumentError Document::readFromUrl(const QUrl &url)
{
    // A save of this document may still be queued; reading before it ended would bring back the
    // contents from before that save.
    waitForWrites();
    const QString path = url.toLocalFile();
    if (DocumentError error = checkReadable(path))
        return error;
    removeStalePartials(path);
    // Taken first: a change while reading then counts as one.
    const std::optional<FileVersion> version = FileVersion::of(path);
    const DocumentError error = readFromFile(path);
    // A failed read keeps the version remembered before, so a later save is still measured against
    // the last contents that were read or written here.
    if (!error)
        rememberVersion(path, version);
    return error;
}

// Goes from the calling thread to a worker and back: the checks and the version come first, the
// job runs on a worker, and the step it returns finishes on the main queue. A file that can't be
// read is reported at once, before this method returns.
void Document::readFromUrlInBackground(const QUrl &url, Completion done)
{
    const QString path = url.toLocalFile();
    if (DocumentError error = checkReadable(path)) {
        if (done)
            done(error);
        return;
    }
    removeStalePartials(path);
    const std::optional<FileVersion> version = FileVersion::of(path);
    const ReadJob job = prepareRead(path);
    const QPointer<Document> self(this);
    platform().dispatcher->globalAsync([self, job, done, path, version] {
        const MainStep finish = job();
        platform().mainQueue->async([self, finish, done, path, version] {
            // Runs even when the document is gone, which is why each step has to cope with that
            // itself; the default one from prepareRead then answers Cancelled. The version and the
            // completion are skipped in that case.
            const DocumentError error = finish();
            if (self && !error)
                self->rememberVersion(path, version);
            if (self && done)
                done(error);
        });
    });
}

Document::ReadJob Document::prepareRead(const QString &path)
{
    const QPointer<Document> self(this);
    return [self, path]() -> MainStep {
        return [self, path] {
            return self ? self->readFromFile(path) : DocumentError::of(DocumentErrorKind::Cancelled);
        };
    };
}

// Checks for a foreign change, takes the snapshot, then writes either on the spot or in the
// background. The file is checked here so that a refused save never prepares a snapshot, and again
// inside writeInPlace because time may pass in the queue.
void Document::saveToUrl(const QUrl &url, SaveOperation operation, Completion completion)
{
    const QString target = url.toLocalFile();
    if (target.isEmpty()) {
        if (completion)
            completion(DocumentError::of(DocumentErrorKind::WriteFailed));
        return;
    }
    QPointer<Document> self(this);
    if (changedSince(target, m_known->expectedAt(target, operation))) {
        // No generation is passed, since no write was counted: finishWrite must not lower
        // m_writesInFlight for it.
        finishWrite(url, operation, std::nullopt, changedElsewhereError());
        if (completion)
            completion(changedElsewhereError());
        return;
    }
    // The job owns the snapshot taken now; a later save takes its own.
    const WriteJob job = prepareWrite(operation);
    // Belongs to the snapshot prepared just above. Edits made from here on raise m_generation past
    // it, which is how finishWrite knows they are not in the file.
    const quint64 generation = m_generation;
    ++m_writesInFlight;
    // Runs the document's own bookkeeping before the caller's completion, so that the completion
    // sees the new URL and edited state. The completion runs even when the document has gone.
    const auto finish = [self, url, operation, generation, completion](const DocumentError &error) {
        if (self)
            self->finishWrite(url, operation, generation, error);
        if (completion)
            completion(error);
    };
    // A copy elsewhere leaves the document's own contents where they were.
    const auto written = operation == SaveOperation::SaveTo ? nullptr : m_writtenGeneration;
    // Captures the shared state instead of the document, so a queued write can outlive it. The
    // expected version is looked up when the write runs, not now: of two saves queued together,
    // the second must expect the file the first one put in place.
    const auto write = [job, target, known = m_known, operation, written, generation] {
        std::optional<FileVersion> version;
        const DocumentError error = writeInPlace(
            job, target, [&] { return known->expectedAt(target, operation); }, &version);
        // The next write queued finds this one's file as the version it expects.
        if (!error && operation != SaveOperation::SaveTo && operation != SaveOperation::AutosaveElsewhere)
            known->remember(target, version);
        if (!error && written) {
            quint64 held = written->load();
            // Raises the number but never lowers it. With 7 stored, a write of generation 5
            // changes nothing; with 3 stored it becomes 5. A failed exchange reloads held, so the
            // comparison is made again with the current value.
            while (held < generation && !written->compare_exchange_weak(held, generation)) { }
        }
        return error;
    };
    if (m_writingNow || !canAsynchronouslyWrite(operation)) {
        DocumentError error;
        // Still goes through the queue, so it waits its turn behind writes already there. The
        // completion has then run by the time saveToUrl returns, which autosaveBeforeQuit relies
        // on.
        writeQueue().sync([&] { error = write(); });
        finish(error);
        return;
    }
    writeQueue().async([write, finish] {
        const DocumentError error = write();
        // finishWrite changes members and emits signals, so it is sent to the main queue instead
        // of running on the writer's thread.
        platform().mainQueue->async([finish, error] { finish(error); });
    });
}

std::optional<FileVersion> Document::KnownVersion::expectedAt(const QString &target, SaveOperation operation)
{
    // Save As and copies go where the user chose, over whatever is there.
    const bool overOwnFile = operation == SaveOperation::Save || operation == SaveOperation::Autosave;
    // The main thread and the write queue both come here, so path and version are read together
    // under the lock.
    const std::lock_guard lock(mutex);
    if (!overOwnFile || target != path)
        return std::nullopt;
    return version;
}

void Document::KnownVersion::remember(const QString &file, const std::optional<FileVersion> &known)
{
    const std::lock_guard lock(mutex);
    path = file;
    version = known;
}

bool Document::changedSince(const QString &path, const std::optional<FileVersion> &expected)
{
    // Without an expected version there is nothing to compare with, as for a Save As or a path not
    // read or written here before, and the write goes ahead.
    if (!expected)
        return false;
    // A file gone is not written over.
    const std::optional<FileVersion> now = FileVersion::of(path);
    return now && *now != *expected;
}

DocumentError Document::changedElsewhereError()
{
    // The texts also serve as the mark of this case: callers compare whole errors with this one,
    // because the kind alone is shared with ordinary write failures.
    return DocumentError {DocumentErrorKind::WriteFailed,
        QStringLiteral("The file was changed by another program."),
        QStringLiteral("Your changes weren't saved over it.")};
}

void Document::rememberVersion(const QString &path, const std::optional<FileVersion> &version)
{
    m_known->remember(path, version);
    // A new version is a new starting point, so the next foreign change is told to the user again.
    m_toldChangedElsewhere = false;
}

void Document::noteChangedElsewhere(SaveOperation operation)
{
    // Quitting keeps the edits elsewhere without asking; periodic autosaves say it once.
    const bool asked = operation == SaveOperation::Save;
    // While quitting no question is put, as autosaveBeforeQuit deals with the failure itself. An
    // explicit Save asks each time, and a timed autosave asks just the first time until the flag
    // is reset.
    if (m_writingNow || m_closed || (m_toldChangedElsewhere && !asked))
        return;
    m_toldChangedElsewhere = true;
    m_changeQuestionQueued = true;
    const QPointer<Document> self(this);
    // After the completion of the write that found it.
    platform().mainQueue->async([self] {
        // A close asked its own question meanwhile.
        if (!self || !self->m_changeQuestionQueued)
            return;
        self->m_changeQuestionQueued = false;
        if (!self->m_closed)
            self->askAboutChangedFile();
    });
}

// Serves both a failed save and a closing document. The answer is the button's index, and the
// buttons differ: with closing, 2 is Don't Save and 3 is Cancel; without it, 2 is already Cancel.
void Document::askAboutChangedFile(std::function<void(bool)> closing)
{
    AlertRequest question;
    question.messageText = QStringLiteral("“%1” was changed by another program.").arg(displayName());
    question.buttons = {QStringLiteral("Save As…"), QStringLiteral("Save Anyway")};
    if (closing) {
        question.informativeText
            = QStringLiteral("Your changes weren't saved over it. Save them as a new file "
                             "or replace the other version; if you don't save them, "
                             "they're lost.");
        question.buttons.append(QStringLiteral("Don't Save"));
    } else {
        question.informativeText
            = QStringLiteral("Your changes are kept and weren't saved over it. Save them "
                             "as a new file, or replace the other version.");
    }
    question.buttons.append(QStringLiteral("Cancel"));
    const int answer = platform().alerts->runModal(question);
    const QPointer<Document> self(this);
    // Closing goes on once the chosen save has written the edits.
    const auto thenClose = [self, closing](const DocumentError &error) {
        if (!closing)
            return;
        // A failed or cancelled save leaves the document open and reports false, so closing never
        // goes on over unsaved edits here.
        if (self && !error)
            self->close();
        closing(self && !error);
    };
    if (answer == 0) {
        saveDocumentAs(thenClose);
    } else if (answer == 1 && !m_fileUrl.isEmpty()) {
        // The other version is what the user now chose to replace.
        const QString path = m_fileUrl.toLocalFile();
        // Taking the version now on disk as the expected one lets the save pass its check. Should
        // the file change yet again before the write, the save is refused once more.
        rememberVersion(path, FileVersion::of(path));
        saveDocument(thenClose);
    } else if (answer == 2 && closing) {
        // Set before close, so that willClose can already see through isDiscardingChanges that the
        // edits are dropped.
        m_discardingChanges = true;
        close();
        closing(true);
    } else if (closing) {
        closing(false);
    }
}

// Blocks until the write has had its turn. finishWrite is not involved, so the file URL, the
// edited state and the remembered version stay as they were.
DocumentError Document::writeSynchronously(const QUrl &url, SaveOperation operation)
{
    const QString target = url.toLocalFile();
    if (target.isEmpty())
        return DocumentError::of(DocumentErrorKind::WriteFailed);
    const auto expected
        = [known = m_known, target, operation] { return known->expectedAt(target, operation); };
    if (changedSince(target, expected()))
        return changedElsewhereError();
    const WriteJob job = prepareWrite(operation);
    DocumentError error;
    writeQueue().sync([&] { error = writeInPlace(job, target, expected); });
    return error;
}

void Document::restoreAutosavedContents(const QUrl &url)
{
    // Later autosaves reuse this file instead of starting a second one beside it.
    m_autosavedContentsFileUrl = url;
    // Edits kept from a file come back under its name, so the user sees where they are from.
    const QString kept = keptChangesNameOf(QFileInfo(url.toLocalFile()).completeBaseName());
    if (!kept.isEmpty())
        m_displayName = kept;
    // A count of 1 makes the document edited, so closing it asks. With the generations equal,
    // hasUnautosavedChanges stays false and the file just read is not written again.
    m_changeCount = 1;
    m_autosavedGeneration = m_generation;
    Q_EMIT changed();
}

// Brings the edited state up to date after a write. A failure changes neither the counts nor the
// URL, so the edits stay unsaved and can be tried again.
void Document::finishWrite(
    const QUrl &url, SaveOperation operation, std::optional<quint64> generation, const DocumentError &error)
{
    if (!generation) {
        noteChangedElsewhere(operation);
        return;
    }
    --m_writesInFlight;
    if (error == changedElsewhereError())
        noteChangedElsewhere(operation);
    if (error)
        return;
    switch (operation) {
    case SaveOperation::Save:
    case SaveOperation::SaveAs:
    case SaveOperation::Autosave:
        if (operation != SaveOperation::Autosave) {
            // The contents are in a file of the user's choosing now, so the copy in the autosave
            // folder would only come back as an outdated duplicate.
            removeAutosavedContents();
            if (DocumentController *controller = DocumentController::shared())
                controller->noteRecentDocumentURL(url);
        }
        m_fileUrl = url;
        // The writer already took this file's version as the one to expect.
        m_toldChangedElsewhere = false;
        // Completions can arrive out of order: a background write of generation 5 may report after
        // a synchronous one of generation 7, and must not set the number back.
        m_autosavedGeneration = std::max(m_autosavedGeneration, *generation);
        // Edits made while the file was written stay unsaved.
        if (*generation == m_generation)
            m_changeCount = 0;
        break;
    case SaveOperation::AutosaveElsewhere:
        // The change count is kept: the edits are held in the autosave folder, but the user has
        // still not saved them.
        m_autosavedGeneration = std::max(m_autosavedGeneration, *generation);
        break;
    case SaveOperation::SaveTo:
        break;
    }
    Q_EMIT changed();
}

void Document::autosave(bool implicitlyCancellable, Completion completion)
{
    Q_UNUSED(implicitlyCancellable)
    if (!hasUnautosavedChanges()) {
        // Having nothing to write counts as success, so performClose can go on to close.
        if (completion)
            completion({});
        return;
    }
    if (autosavesInPlace() && !m_fileUrl.isEmpty()) {
        saveToUrl(m_fileUrl, SaveOperation::Autosave, std::move(completion));
        return;
    }
    autosaveElsewhere(std::move(completion));
}

void Document::autosaveElsewhere(Completion completion)
{
    // The place is taken now so that a second autosave never makes a second file.
    if (m_autosavedContentsFileUrl.isEmpty())
        m_autosavedContentsFileUrl = nextAutosaveUrl();
    else
        FileUtils::makePrivateFolder(autosaveFolder(), FileUtils::LinkAtFolder::FollowOwn);
    saveToUrl(m_autosavedContentsFileUrl, SaveOperation::AutosaveElsewhere, std::move(completion));
}

// m_writingNow makes saveToUrl write synchronously, so the completion, and with it the fallback to
// the autosave folder, is through before this returns. The flag is still set during the fallback,
// which therefore runs at once too.
void Document::autosaveBeforeQuit()
{
    QPointer<Document> self(this);
    m_writingNow = true;
    autosave(false, [self](const DocumentError &error) {
        if (error && self)
            self->keepElsewhereAtQuit(error);
    });
    // The completion may have led to the document's end, so the flag is cleared through the
    // pointer.
    if (self)
        m_writingNow = false;
}

bool Document::hasUnwrittenEdits() const
{
    // The writer raises the shared number before its completion reaches the main thread. Taking
    // the larger of the two keeps edits that are already on disk from counting as unwritten in
    // that gap.
    const quint64 written = std::max(m_autosavedGeneration, m_writtenGeneration->load());
    return isDocumentEdited() && m_generation != written && !m_discardingChanges;
}

void Document::waitForWrites()
{
    writeQueue().drain();
}

void Document::runWithWrites(std::function<void()> job)
{
    // Sharing the serial queue means a long job here also holds up saves queued after it.
    writeQueue().async(std::move(job));
}

QString Document::autosaveFolder()
{
    return Paths::applicationSupport() + QStringLiteral("/Tavelko Autosave");
}

QUrl Document::nextAutosaveUrl() const
{
    FileUtils::makePrivateFolder(autosaveFolder(), FileUtils::LinkAtFolder::FollowOwn);
    return QUrl::fromLocalFile(autosaveFolder() + QLatin1Char('/')
        + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.') + fileExtension());
}

void Document::removeAutosavedContents()
{
    if (m_autosavedContentsFileUrl.isEmpty())
        return;
    QFile::remove(m_autosavedContentsFileUrl.toLocalFile());
    nameKeptChanges(QFileInfo(m_autosavedContentsFileUrl.toLocalFile()).completeBaseName(), {});
    // Forgets the place, so an autosave after this takes a new file.
    m_autosavedContentsFileUrl.clear();
}

void Document::saveDocument(Completion completion)
{
    if (m_fileUrl.isEmpty()) {
        saveWithPanel(SaveOperation::SaveAs, completion);
        return;
    }
    saveToUrl(m_fileUrl, SaveOperation::Save, reportingFailures(completion));
}

void Document::saveDocumentAs(Completion completion)
{
    saveWithPanel(SaveOperation::SaveAs, completion);
}

void Document::saveDocumentTo(Completion completion)
{
    saveWithPanel(SaveOperation::SaveTo, completion);
}

void Document::saveWithPanel(SaveOperation operation, const Completion &completion)
{
    DocumentController *controller = DocumentController::shared();
    const QUrl url = controller ? controller->runSavePanel(this) : QUrl();
    // No controller and a dismissed panel look the same here. The completion gets Cancelled
    // without going through reportingFailures, so no error is shown.
    if (url.isEmpty()) {
        if (completion)
            completion(DocumentError::of(DocumentErrorKind::Cancelled));
        return;
    }
    saveToUrl(url, operation, reportingFailures(completion));
}

Document::Completion Document::reportingFailures(const Completion &completion)
{
    return [completion](const DocumentError &error) {
        // That one is asked about on its own.
        if (error != changedElsewhereError())
            DocumentController::presentError(error);
        if (completion)
            completion(error);
    };
}

void Document::revertDocumentToSaved()
{
    if (m_fileUrl.isEmpty())
        return;
    AlertRequest question;
    question.messageText
        = QStringLiteral("Do you want to revert to the most recently saved version of the document “%1”?")
              .arg(displayName());
    question.informativeText = QStringLiteral("Your current changes will be lost.");
    question.buttons = {QStringLiteral("Revert"), QStringLiteral("Cancel")};
    if (platform().alerts->runModal(question) != 0)
        return;
    // Read before anything is dropped: if the file can't be read, the undo stack, the autosaved
    // copy and the edited state are still there.
    if (const DocumentError error = readFromUrl(m_fileUrl)) {
        DocumentController::presentError(error);
        return;
    }
    // The recorded actions apply to the contents just replaced, so they go before the count is
    // cleared.
    m_undoManager->removeAllActions();
    removeAutosavedContents();
    updateChangeCount(ChangeKind::Cleared);
}

// Closes an unedited document at once, asks about one that is untitled or doesn't autosave in
// place, and saves the rest first. For those, done may run after this method has returned, when
// the write was handed to the background.
void Document::performClose(std::function<void(bool)> done)
{
    const auto report = [done](bool closed) {
        if (done)
            done(closed);
    };
    if (!isDocumentEdited()) {
        close();
        report(true);
        return;
    }
    QPointer<Document> self(this);
    const auto askToSave = [self, report] {
        AlertRequest question;
        question.messageText = QStringLiteral("Do you want to save the changes made to the document “%1”?")
                                   .arg(self->displayName());
        question.informativeText = QStringLiteral("Your changes will be lost if you don't save them.");
        question.buttons = {QStringLiteral("Save…"), QStringLiteral("Don't Save"), QStringLiteral("Cancel")};
        const int answer = platform().alerts->runModal(question);
        if (answer == 0) {
            self->saveDocument([self, report](const DocumentError &error) {
                if (self && !error)
                    self->close();
                // Cancelling the save panel arrives here as an error, so the document stays open
                // and the caller hears false.
                report(!error);
            });
        } else if (answer == 1) {
            self->m_discardingChanges = true;
            self->close();
            report(true);
        } else {
            report(false);
        }
    };
    if (!autosavesInPlace() || m_fileUrl.isEmpty()) {
        askToSave();
        return;
    }
    // A document that autosaves in place is saved on closing; only a refusal asks.
    autosave(false, [self, report, askToSave](const DocumentError &error) {
        if (!self)
            return;
        // The question about the other version is the one to answer, with closing without
        // saving among its answers; it takes the place of one queued by the write.
        if (error == changedElsewhereError()) {
            self->m_changeQuestionQueued = false;
            self->askAboutChangedFile(report);
            return;
        }
        if (error) {
            askToSave();
            return;
        }
        self->close();
        report(true);
    });
}

void Document::close(bool keepAutosave)
{
    if (m_closed)
        return;
    // Set before anything else runs: a second close from willClose or a listener returns at once,
    // and scheduleAutosave refuses new timers.
    m_closed = true;
    if (m_autosaveWork)
        m_autosaveWork->cancel();
    // A write still running could put the autosaved file back after its removal below, and
    // willClose counts on writes having ended.
    waitForWrites();
    willClose();
    if (!keepAutosave)
        removeAutosavedContents();
    Q_EMIT closed();
}

void Document::duplicateDocument()
{
    if (DocumentController *controller = DocumentController::shared())
        controller->duplicateDocument(this);
}

std::variant<QString, DocumentError> Document::renamedPath(
    const QString &path, const QString &name, const QString &extension)
{
    const QString trimmed = name.trimmed();
    const QString again = QStringLiteral("Please choose a different name.");
    // A slash would move the file into another folder, and "." and ".." name folders, so none of
    // them can be a file name.
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('/')) || trimmed == QLatin1String(".")
        || trimmed == QLatin1String("..")) {
        return DocumentError {DocumentErrorKind::NoPermission,
            QStringLiteral("The name “%1” can't be used.").arg(trimmed), again};
    }
    const QString suffix = QLatin1Char('.') + extension;
    // The extension is added unless the name already ends with it in either case: with "txt",
    // "Plan" becomes "Plan.txt" and "Plan.TXT" stays as typed.
    const QString fileName = trimmed.endsWith(suffix, Qt::CaseInsensitive) ? trimmed : trimmed + suffix;
    const QString target = QFileInfo(path).absoluteDir().filePath(fileName);
    // The file's present name is let through although it exists; moveFileTo then finds source and
    // target equal and does nothing.
    if (target != path && QFileInfo::exists(target)) {
        return DocumentError {DocumentErrorKind::NoPermission,
            QStringLiteral("The name “%1” is already taken.").arg(trimmed), again};
    }
    return target;
}

void Document::renameDocument()
{
    if (m_fileUrl.isEmpty()) {
        saveDocumentAs();
        return;
    }
    DocumentController *controller = DocumentController::shared();
    const std::optional<QString> name = controller ? controller->runRenamePanel(this) : std::nullopt;
    if (!name)
        return;
    const auto target = renamedPath(m_fileUrl.toLocalFile(), *name, fileExtension());
    if (const auto *refusal = std::get_if<DocumentError>(&target)) {
        DocumentController::presentError(*refusal);
        return;
    }
    moveFileTo(std::get<QString>(target));
}

void Document::moveDocument()
{
    if (m_fileUrl.isEmpty()) {
        saveDocumentAs();
        return;
    }
    DocumentController *controller = DocumentController::shared();
    const std::optional<QString> folder = controller ? controller->runMovePanel(this) : std::nullopt;
    if (!folder)
        return;
    const QString target = QDir(*folder).filePath(QFileInfo(m_fileUrl.toLocalFile()).fileName());
    // Choosing the folder the file is already in is not a clash, since the file found there is
    // this one.
    if (target != m_fileUrl.toLocalFile() && QFileInfo::exists(target)) {
        DocumentController::presentError({DocumentErrorKind::NoPermission,
            QStringLiteral("“%1” already exists there.").arg(QFileInfo(target).fileName()),
            QStringLiteral("Please choose a different folder.")});
        return;
    }
    moveFileTo(target);
}

void Document::moveFileTo(const QString &target)
{
    const QString source = m_fileUrl.toLocalFile();
    if (target == source)
        return;
    // A write in progress goes to the old place first.
    waitForWrites();
    const std::optional<FileVersion> before = FileVersion::of(source);
    // Across file systems Qt copies and removes the original; an existing file stops it.
    if (!QFile::rename(source, target)) {
        DocumentController::presentError(DocumentError::of(DocumentErrorKind::WriteFailed));
        return;
    }
    const QUrl from = m_fileUrl;
    // The file moved as it was; the move itself gave it a new change time, or a new inode
    // across disks.
    {
        const std::lock_guard lock(m_known->mutex);
        // A different remembered path means the version belongs to another file, so it is left
        // alone.
        if (m_known->path == source) {
            m_known->path = target;
            // Refreshed just when the file still was the version known here. If another program
            // had changed it before the move, the old version stays and the next save still
            // notices the change.
            if (before && m_known->version == before)
                m_known->version = FileVersion::of(target);
        }
    }
    // Done after the lock is released, because the signal it emits may lead listeners back into
    // code that takes the same mutex.
    setFileUrl(QUrl::fromLocalFile(target));
    if (DocumentController *controller = DocumentController::shared())
        controller->replaceRecentDocumentURL(from, m_fileUrl);
}
