/*
 * Keeps the documents that are open and drives what happens to them as a group: creating, opening,
 * duplicating, reopening after a restart, closing and quitting. A new document comes from
 * makeUntitledDocument, is filled from a file where there is one, and then goes to addDocument,
 * which parents it and ties its closed signal to its removal and deletion. Documents still being
 * read on a worker wait in m_opening, keyed by URL, until finishOpening adds or discards them.
 * Recent files and the autosaves already reported live in the user defaults, so they outlast the
 * controller. The panels and alerts in the second half serve these steps and attach themselves to
 * a document's window.
 */
#include "platform/document_controller.h"

#include "platform/alerts.h"
#include "platform/defaults.h"
#include "platform/document.h"
#include "platform/file_utils.h"
#include "platform/paths.h"
#include "platform/platform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QUuid>

namespace {
// Set by the first controller constructed and cleared when that one is destroyed, so it is null
// before and after. It is not an owning pointer.
DocumentController *sharedController = nullptr;
// The stored value is a list of local paths, most recent first; URLs are built from it on reading.
const QString recentKey = QStringLiteral("recentDocumentURLs");
} // namespace

DocumentController::DocumentController(QObject *parent)
    : QObject(parent)
{
    // A controller made while another holds the place leaves it alone; one made after the holder
    // is gone takes it over.
    if (!sharedController)
        sharedController = this;
}

DocumentController::~DocumentController()
{
    if (sharedController == this)
        sharedController = nullptr;
}

DocumentController *DocumentController::shared()
{
    return sharedController;
}

// Returns a fresh list rather than m_documents itself, so callers may show, close or remove
// documents while they loop over it. Entries whose document was deleted elsewhere have become
// null, and they are skipped along with closed ones.
QList<Document *> DocumentController::documents() const
{
    QList<Document *> list;
    for (const auto &document : m_documents) {
        if (document && !document->isClosed())
            list.append(document);
    }
    return list;
}

Document *DocumentController::currentDocument() const
{
    for (Document *document : documents()) {
        if (document->ownsActiveWindow())
            return document;
    }
    return nullptr;
}

// URLs are compared as they stand, with no links resolved. The check for an empty URL keeps an
// untitled document from matching an empty request.
Document *DocumentController::documentForUrl(const QUrl &url) const
{
    for (Document *document : documents()) {
        if (!document->fileUrl().isEmpty() && document->fileUrl() == url)
            return document;
    }
    return nullptr;
}

QList<QUrl> DocumentController::recentDocumentURLs() const
{
    QList<QUrl> urls;
    for (const QString &path : platform().defaults->stringListValue(recentKey).value_or(QStringList()))
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

// Removing the path before prepending it moves a known file to the front instead of listing it
// twice. With ten entries, noting the fourth again keeps ten, while noting a new file drops the
// last. URLs that are not local are ignored, as only paths are stored.
void DocumentController::noteRecentDocumentURL(const QUrl &url)
{
    if (!url.isLocalFile())
        return;
    QStringList paths = platform().defaults->stringListValue(recentKey).value_or(QStringList());
    paths.removeAll(url.toLocalFile());
    paths.prepend(url.toLocalFile());
    platform().defaults->setStringList(recentKey, paths.mid(0, maximumRecentDocumentCount));
}

void DocumentController::replaceRecentDocumentURL(const QUrl &from, const QUrl &to)
{
    QStringList paths = platform().defaults->stringListValue(recentKey).value_or(QStringList());
    const qsizetype index = paths.indexOf(from.toLocalFile());
    // A file that is not in the list has no place to keep, so the new address is noted as the most
    // recent one.
    if (index < 0) {
        noteRecentDocumentURL(to);
        return;
    }
    paths.removeAll(to.toLocalFile());
    // The position is looked up again because the removal above may have shifted it. With [a, b,
    // c] and c moving to a, the removal leaves [b, c], so c is now at 1 instead of 2 and the
    // result is [b, a].
    paths[paths.indexOf(from.toLocalFile())] = to.toLocalFile();
    platform().defaults->setStringList(recentKey, paths);
}

void DocumentController::clearRecentDocuments()
{
    platform().defaults->remove(recentKey);
}

// Null and documents already in the list are ignored, so the closed signal is not connected twice
// for an open document.
void DocumentController::addDocument(Document *document)
{
    if (!document || documents().contains(document))
        return;
    // Callers opening a file must set its URL first, or the document would be given an untitled
    // name here.
    if (document->fileUrl().isEmpty() && document->untitledName().isEmpty())
        document->setUntitledName(nextUntitledName());
    document->setParent(this);
    m_documents.append(document);
    // Deletion is deferred because the signal comes from the document itself, whose code is still
    // running when this is called.
    connect(document, &Document::closed, this, [this, document] {
        removeDocument(document);
        document->deleteLater();
    });
    document->setAutosaveEnabled(true);
}

// Takes the document off the list only; it stays a child of the controller and is not deleted
// here.
void DocumentController::removeDocument(Document *document)
{
    m_documents.removeAll(document);
}

// Finds the lowest free name among open documents. With "Untitled" and "Untitled 3" open the
// result is "Untitled 2", and a name is free again once its document closes.
QString DocumentController::nextUntitledName() const
{
    QStringList used;
    for (Document *document : documents())
        used.append(document->untitledName());
    const QString base = QStringLiteral("Untitled");
    if (!used.contains(base))
        return base;
    for (int number = 2;; ++number) {
        const QString name = base + QLatin1Char(' ') + QString::number(number);
        if (!used.contains(name))
            return name;
    }
}

Document *DocumentController::openUntitledDocumentAndDisplay()
{
    Document *document = makeUntitledDocument();
    if (!document)
        return nullptr;
    addDocument(document);
    document->showWindows();
    return document;
}

// Reads on the calling thread and returns once the file is in. When the file is open already,
// error is left untouched; otherwise it is overwritten, with an empty error on success.
Document *DocumentController::openDocument(const QUrl &url, DocumentError *error, bool reportFailure)
{
    if (Document *open = documentForUrl(url)) {
        open->showWindows();
        return open;
    }
    DocumentError failure;
    Document *document = readDocument(url, &failure);
    if (error)
        *error = failure;
    if (!document) {
        if (reportFailure)
            presentError(failure);
        return nullptr;
    }
    // Set before addDocument so that the document counts as having a file and gets no untitled
    // name.
    document->setFileUrl(url);
    addDocument(document);
    noteRecentDocumentURL(url);
    document->showWindows();
    return document;
}

// On success the caller receives a document without a parent and must add or delete it. A
// controller that makes no documents reports CorruptFile, the same as a file that can't be read.
Document *DocumentController::readDocument(const QUrl &url, DocumentError *error)
{
    Document *document = makeUntitledDocument();
    const DocumentError failure
        = document ? document->readFromUrl(url) : DocumentError::of(DocumentErrorKind::CorruptFile);
    if (error)
        *error = failure;
    if (!failure)
        return document;
    // The document was not added, so no closed handler will delete it and it has to be deleted
    // here.
    if (document) {
        document->close(true);
        delete document;
    }
    return nullptr;
}

void DocumentController::openDocumentInBackground(const QUrl &url, Opened done, bool reportFailure)
{
    if (Document *open = documentForUrl(url)) {
        open->showWindows();
        if (done)
            done(open, {});
        return;
    }
    const auto pending = m_opening.find(url);
    // A second request for a URL still being read joins the first instead of starting another
    // read. If either caller wants failures shown, one alert appears for both. An empty callback
    // may be queued, as finishOpening skips those.
    if (pending != m_opening.end()) {
        pending->waiting.append(std::move(done));
        pending->reportFailure = pending->reportFailure || reportFailure;
        return;
    }
    Document *document = makeUntitledDocument();
    if (!document) {
        const DocumentError failure = DocumentError::of(DocumentErrorKind::CorruptFile);
        if (reportFailure)
            presentError(failure);
        if (done)
            done(nullptr, failure);
        return;
    }
    // Owned here while it reads; it joins the documents once the file is in.
    document->setParent(this);
    // The entry must be in place before the read starts, because finishOpening takes its callbacks
    // from it.
    m_opening.insert(url, Opening {{std::move(done)}, reportFailure});
    // Either object may be deleted while the worker reads. Without the controller the result is
    // dropped; without the document finishOpening gets null and treats it as a failure.
    const QPointer<DocumentController> self(this);
    const QPointer<Document> reading(document);
    document->readFromUrlInBackground(url, [self, url, reading](const DocumentError &error) {
        if (self)
            self->finishOpening(url, reading, error);
    });
}

void DocumentController::finishOpening(
    const QUrl &url, QPointer<Document> document, const DocumentError &error)
{
    // Taking the entry out first means that a callback asking for the same URL starts a new read
    // instead of joining a finished one.
    const Opening opening = m_opening.take(url);
    if (error || !document) {
        if (document) {
            document->close(true);
            delete document;
        }
        // A document that vanished during the read brings no error of its own, so callers are
        // given CorruptFile.
        const DocumentError failure = error ? error : DocumentError::of(DocumentErrorKind::CorruptFile);
        if (opening.reportFailure)
            presentError(failure);
        for (const Opened &done : opening.waiting) {
            if (done)
                done(nullptr, failure);
        }
        return;
    }
    document->setFileUrl(url);
    addDocument(document);
    noteRecentDocumentURL(url);
    document->showWindows();
    for (const Opened &done : opening.waiting) {
        // The document is checked on each round because a callback may have deleted it.
        if (done && document)
            done(document, {});
    }
}

// Each chosen file gets its own background read, so one that fails doesn't stop the others.
void DocumentController::openDocument()
{
    for (const QUrl &url : runOpenPanel())
        openDocumentInBackground(url);
}

// Copies by way of a temporary file: the source is written out at once and read back into a new
// document. The random name keeps two duplications from sharing a file.
Document *DocumentController::duplicateDocument(Document *source)
{
    // Only this user may read the whole canvas while the copy passes through the file.
    const QString path = Paths::userTemporary() + QStringLiteral("/duplicate-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.') + fileExtension();
    DocumentError failure = source->writeSynchronously(QUrl::fromLocalFile(path), SaveOperation::SaveTo);
    // When the write fails the read is skipped and failure keeps the write's error; otherwise the
    // read replaces it with its own.
    Document *copy = failure ? nullptr : readDocument(QUrl::fromLocalFile(path), &failure);
    // Removed before the result is checked, so that success and failure both clean up.
    QFile::remove(path);
    if (!copy) {
        presentError(failure);
        return nullptr;
    }
    copy->continueFrom(*source);
    copy->setDisplayName(source->displayName() + QStringLiteral(" copy"));
    addDocument(copy);
    // Unsaved from birth, so it is autosaved like any new canvas.
    copy->updateChangeCount(ChangeKind::Done);
    copy->showWindows();
    return copy;
}

void DocumentController::reopenAutosavedDocuments()
{
    reopenAutosavedFiles({});
}

// Must run before the user is told anything about autosaves, since it collects the failures that
// reportUnopenedAutosaves compares with the last run.
void DocumentController::reopenAutosavedFiles(const QSet<QString> &taken)
{
    // Without an extension the filter below would have no kind of file to match.
    const QString extension = fileExtension();
    if (extension.isEmpty())
        return;
    // Closing a reopened canvas removes its file, so only files in our own folder are taken.
    if (!FileUtils::makePrivateFolder(Document::autosaveFolder(), FileUtils::LinkAtFolder::FollowOwn))
        return;
    const QDir folder(Document::autosaveFolder());
    // QDir::Time puts the newest first, so Reversed gives oldest first and the latest file's
    // window is shown last.
    const QStringList names = folder.entryList(
        {QStringLiteral("*.") + extension}, QDir::Files | QDir::NoSymLinks, QDir::Time | QDir::Reversed);
    // Names are kept only for files still there to come back.
    QSet<QString> present;
    // Taken files are not opened here but still exist, so their names count as present. Only the
    // last suffix is cut: "plan.v2.dorel" becomes "plan.v2".
    for (const QString &name : names + taken.values())
        present.insert(QFileInfo(name).completeBaseName());
    Document::forgetKeptNamesExcept(present);
    QStringList unopened;
    QList<DocumentError> failures;
    for (const QString &name : names) {
        if (taken.contains(name))
            continue;
        const QUrl url = QUrl::fromLocalFile(folder.filePath(name));
        // A file that does not read stays where it is, for a later start with room for it.
        DocumentError failure;
        Document *document = readDocument(url, &failure);
        if (!document) {
            // Both lists grow together, as reportUnopenedAutosaves pairs a name with its failure
            // by index.
            unopened.append(name);
            failures.append(failure);
            continue;
        }
        // No file URL is set and nothing is noted as recent, unlike in openDocument: the autosave
        // folder is not a place the user chose.
        document->restoreAutosavedContents(url);
        addDocument(document);
        document->showWindows();
    }
    reportUnopenedAutosaves(unopened, failures);
}

// Expects names and failures to be of equal length. The remembered list is replaced before the
// alert is shown, and a file that has dropped off it is reported again if it fails later.
void DocumentController::reportUnopenedAutosaves(
    const QStringList &names, const QList<DocumentError> &failures)
{
    Defaults &defaults = *platform().defaults;
    const QStringList told = defaults.stringListValue(unopenedAutosavesKey).value_or(QStringList());
    // Only files that still stay are remembered, so the list never grows past the folder.
    if (names.isEmpty())
        defaults.remove(unopenedAutosavesKey);
    else if (names != told)
        defaults.setStringList(unopenedAutosavesKey, names);
    int fresh = 0;
    DocumentError reason;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (told.contains(names.at(i)))
            continue;
        // The first new file supplies the reason for the whole alert. If a was told before and a,
        // b and c fail now, fresh ends at 2 and the reason is b's.
        if (fresh++ == 0)
            reason = failures.at(i);
    }
    if (fresh > 0)
        platform().alerts->runModal(unopenedAutosavesAlert(fresh, reason));
}

AlertRequest DocumentController::unopenedAutosavesAlert(int count, const DocumentError &reason) const
{
    const bool one = count == 1;
    const QString noun = documentNoun(count);
    AlertRequest alert;
    alert.messageText = one ? QStringLiteral("An autosaved %1 couldn't be reopened").arg(noun)
                            : QStringLiteral("%1 autosaved %2 couldn't be reopened").arg(count).arg(noun);
    // Running out of space gets its own sentence, worded for one or several files; other failures
    // use their own text, which may be empty.
    const QString why = reason.kind == DocumentErrorKind::OutOfSpace
        ? (one ? QStringLiteral("There isn't enough disk space to open it.")
               : QStringLiteral("There isn't enough disk space to open them."))
        : reason.messageText();
    const QString where = QDir::toNativeSeparators(Document::autosaveFolder());
    const QString stays = one
        ? QStringLiteral("It stays in \u201C%1\u201D, and the next start tries again.")
        : QStringLiteral("They stay in \u201C%1\u201D, and the next start tries again.");
    // The space goes in only after a reason, so an empty one leaves no gap at the start.
    alert.informativeText = (why.isEmpty() ? QString() : why + QLatin1Char(' ')) + stays.arg(where);
    alert.buttons = {QStringLiteral("OK")};
    alert.style = AlertRequest::Style::Warning;
    return alert;
}

// Works on the documents open now; any opened while the user is being asked are not included.
void DocumentController::closeAllDocuments(std::function<void(bool)> done)
{
    QList<QPointer<Document>> remaining;
    for (Document *document : documents())
        remaining.append(document);
    closeNext(remaining, std::move(done));
}

// Closes one document and calls itself with the rest from the callback, so questions come one at a
// time. An empty list ends in done(true), also when nothing was open. After a cancel, documents
// closed earlier in the chain stay closed.
void DocumentController::closeNext(QList<QPointer<Document>> remaining, std::function<void(bool)> done)
{
    // Documents deleted while an earlier one was being closed have become null and count as
    // closed.
    while (!remaining.isEmpty() && !remaining.first())
        remaining.removeFirst();
    if (remaining.isEmpty()) {
        if (done)
            done(true);
        return;
    }
    Document *document = remaining.takeFirst();
    document->performClose([this, remaining, done](bool closed) {
        if (!closed) {
            if (done)
                done(false);
            return;
        }
        closeNext(remaining, done);
    });
}

void DocumentController::prepareForQuit()
{
    // One snapshot serves both loops, since closing a document takes it off m_documents. The
    // pointers outlast that because addDocument's handler defers deletion.
    const QList<Document *> open = documents();
    for (Document *document : open)
        document->autosaveBeforeQuit();
    // Must stand between the loops: one wait covers the writes of all documents, and none is
    // closed before its autosave is finished.
    Document::waitForWrites();
    for (Document *document : open)
        document->close(true);
}

void DocumentController::send(DocumentAction action)
{
    Document *document = currentDocument();
    if (!document)
        return;
    // There is no default case, so compilers that check enum switches can point out an action
    // added without handling.
    switch (action) {
    case DocumentAction::Close:
        document->performClose();
        break;
    case DocumentAction::Save:
        document->saveDocument();
        break;
    case DocumentAction::SaveAs:
        document->saveDocumentAs();
        break;
    case DocumentAction::Duplicate:
        document->duplicateDocument();
        break;
    case DocumentAction::Revert:
        document->revertDocumentToSaved();
        break;
    case DocumentAction::Rename:
        document->renameDocument();
        break;
    case DocumentAction::Move:
        document->moveDocument();
        break;
    }
}

namespace {
// A document's dialog opens over the document's own window, whichever window the application
// counts as active at that moment (none while the pointer is elsewhere).
QWidget *windowFor(const Document *document)
{
    QWidget *window = document ? document->dialogWindow() : nullptr;
    return window ? window : QApplication::activeWindow();
}

// A dialog belongs to the window it was asked from and takes its light or dark look, as every
// other dialog that window opens does.
void belongTo(QDialog &dialog, QWidget *window)
{
    // With no window to attach to, the dialog stays on its own and exec makes it modal to the
    // whole application.
    if (!window)
        return;
    // The flags are passed along because setParent with a parent alone clears them, which would
    // embed the dialog in the window as a plain child.
    dialog.setParent(window, dialog.windowFlags());
    dialog.setAttribute(Qt::WA_WindowPropagation);
    dialog.setPalette(window->palette());
    // Blocks the asking document's window and leaves other documents usable. It has to be set
    // before exec, which otherwise picks application modality.
    dialog.setWindowModality(Qt::WindowModal);
}
} // namespace

namespace {
// Puts the extension on the typed name before the dialog's own checks, so that the question
// before replacing a file asks about the file that will be written.
class SavePanel : public QFileDialog
{
public:
    SavePanel(const QString &filter, const QString &extension)
        : QFileDialog(nullptr, QString(), QString(), filter)
        , m_extension(extension)
    {
    }

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        // A folder is left alone, since accepting it means entering it rather than saving under
        // its name.
        if (chosen.size() == 1 && !QFileInfo(chosen.first()).isDir()) {
            const QString file = DocumentController::withExtension(chosen.first(), m_extension);
            if (file != chosen.first())
                selectFile(file);
        }
        QFileDialog::accept();
    }

private:
    QString m_extension;
};
} // namespace

QString DocumentController::withExtension(const QString &path, const QString &extension)
{
    // Case is ignored, so "plan.DOREL" is kept as typed.
    if (QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) == 0)
        return path;
    // A trailing dot is dropped first: "plan." becomes "plan.dorel", not "plan..dorel".
    const QString stem = path.endsWith(QLatin1Char('.')) ? path.chopped(1) : path;
    return stem + QLatin1Char('.') + extension;
}

QUrl DocumentController::runSavePanel(Document *document)
{
    const QString extension = fileExtension();
    SavePanel dialog(QStringLiteral("%1 (*.%2)").arg(typeName(), extension), extension);
    belongTo(dialog, windowFor(document));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(extension);
    dialog.selectFile(document->displayName() + QLatin1Char('.') + extension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty())
        return {};
    // Applying the extension after SavePanel has done so changes nothing, as withExtension returns
    // a path that already ends in it. A URL that is not local is passed on unchanged.
    const QUrl chosen = dialog.selectedUrls().first();
    // A desktop's own dialog hands the name over as typed.
    return chosen.isLocalFile() ? QUrl::fromLocalFile(withExtension(chosen.toLocalFile(), extension))
                                : chosen;
}

QList<QUrl> DocumentController::runOpenPanel()
{
    const QString extension = fileExtension();
    if (extension.isEmpty())
        return {};
    QFileDialog dialog(nullptr, QString(), QString(), QStringLiteral("%1 (*.%2)").arg(typeName(), extension));
    belongTo(dialog, QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedUrls();
}

// The text comes back as typed, possibly empty or unchanged, so checking it is left to the caller.
std::optional<QString> DocumentController::runRenamePanel(Document *document)
{
    QInputDialog dialog;
    belongTo(dialog, windowFor(document));
    dialog.setWindowTitle(QStringLiteral("Rename"));
    dialog.setLabelText(QStringLiteral("Name:"));
    dialog.setTextValue(document->displayName());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

// Starts in the folder that holds the document's file now.
std::optional<QString> DocumentController::runMovePanel(Document *document)
{
    QFileDialog dialog(
        nullptr, QStringLiteral("Move To"), QFileInfo(document->fileUrl().toLocalFile()).absolutePath());
    belongTo(dialog, windowFor(document));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

// An empty error shows nothing either, so callers may pass on a result without testing it first.
void DocumentController::presentError(const DocumentError &error)
{
    if (!error || error.kind == DocumentErrorKind::Cancelled)
        return;
    platform().alerts->runModal({error.messageText(), error.recoverySuggestion, {QStringLiteral("OK")}});
}
