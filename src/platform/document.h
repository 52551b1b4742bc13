#pragma once

#include "platform/document_error.h"
#include "platform/file_version.h"
#include "platform/main_queue.h"

#include <QObject>
#include <QSet>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

class QWidget;

class UndoManager;

enum class SaveOperation {
    Save,
    SaveAs,
    // A copy written elsewhere; the document keeps its own file.
    SaveTo,
    // Into the document's own file, for documents that autosave in place.
    Autosave,
    // Into the autosave folder, for untitled documents.
    AutosaveElsewhere,
};

enum class ChangeKind { Done, Undone, Redone, Cleared };

// One document of the document system: its file, its edited state, saving (in the
// background when the subclass allows it), autosaving, reverting and closing. Subclasses
// read a file and hand over a write job that owns the snapshot it writes.
class Document : public QObject
{
    Q_OBJECT
public:
    using Completion = std::function<void(const DocumentError &)>;
    // Writes the document's file at a path; may run off the main thread, so it owns
    // everything it reads.
    using WriteJob = std::function<DocumentError(const QString &path)>;
    // Reading a file in two steps: the job runs on a worker and hands back the step that
    // finishes the read on the main thread. Each step owns what it needs and stays safe when
    // the document is gone by the time it runs.
    using MainStep = std::function<DocumentError()>;
    using ReadJob = std::function<MainStep()>;

    // Changes are autosaved this long after the first unautosaved one.
    static constexpr double autosavingDelay = 5;

    explicit Document(QObject *parent = nullptr);
    ~Document() override;

    QUrl fileUrl() const { return m_fileUrl; }
    void setFileUrl(const QUrl &url);
    // Where an untitled document was last autosaved.
    QUrl autosavedContentsFileUrl() const { return m_autosavedContentsFileUrl; }
    // The file name without its extension; without a file, the name given, else the
    // untitled name the controller gave.
    virtual QString displayName() const;
    void setDisplayName(const QString &name);
    void setUntitledName(const QString &name) { m_untitledName = name; }
    QString untitledName() const { return m_untitledName; }
    UndoManager *undoManager() const { return m_undoManager; }
    // The extension of this kind of document's files, without the dot.
    virtual QString fileExtension() const = 0;

    void updateChangeCount(ChangeKind kind);
    bool isDocumentEdited() const { return m_changeCount != 0; }
    bool hasUnautosavedChanges() const { return isDocumentEdited() && m_generation != m_autosavedGeneration; }
    virtual bool autosavesInPlace() const { return false; }
    virtual bool canAsynchronouslyWrite(SaveOperation operation) const;
    // Turns the timed autosave after changes on or off (off until a controller owns the
    // document).
    void setAutosaveEnabled(bool on);

    // Replaces the contents with a file's; waits for writes in progress first.
    DocumentError readFromUrl(const QUrl &url);
    // The same with the file work on a worker; done runs on the main thread, unless the
    // document went meanwhile.
    void readFromUrlInBackground(const QUrl &url, Completion done);
    // Writes the file: to a temporary file next to it, then moved into place. The
    // completion runs on the main thread.
    virtual void saveToUrl(const QUrl &url, SaveOperation operation, Completion completion);
    // In place when the document has a file and autosaves in place, else into the autosave
    // folder. Nothing happens without unautosaved changes.
    virtual void autosave(bool implicitlyCancellable, Completion completion);
    // Writes now, on the calling thread's turn of the write queue; for copies that are
    // needed at once.
    DocumentError writeSynchronously(const QUrl &url, SaveOperation operation);
    // For a document just read from its autosaved file: edited, but nothing new to autosave.
    void restoreAutosavedContents(const QUrl &url);
    // At quit: autosaves, there and then; when saving in place fails, the changes go to the
    // autosave folder instead and come back at the next launch, untitled and named after the file,
    // and the user is told so.
    void autosaveBeforeQuit();
    // The name edits kept for the next start come back under; empty for an untitled document,
    // which comes back under a new untitled name.
    QString keptChangesName() const;
    // "the next time Tavelko starts", and the name the edits come back under when they have one.
    QString nextStartText() const;
    // The name the autosaved file with that id (its name without the extension) comes back under.
    static inline const QString keptNamesKey = QStringLiteral("keptChangesNames");
    static void nameKeptChanges(const QString &id, const QString &name);
    static QString keptChangesNameOf(const QString &id);
    // Forgets the names of autosaved files other than those.
    static void forgetKeptNamesExcept(const QSet<QString> &ids);
    // Edits that no finished write holds and that the user did not choose to drop; what
    // closing must not throw away. Writes that ended count before their completion has run.
    bool hasUnwrittenEdits() const;
    bool isWriting() const { return m_writesInFlight > 0; }
    // Blocks until every write handed to the background has finished.
    static void waitForWrites();
    // Runs other file work that reads a document (an export) where its writes run, so that
    // closing and quitting wait for it too.
    static void runWithWrites(std::function<void()> job);
    // The folder that holds autosaved untitled documents.
    static QString autosaveFolder();
    // A save over the document's own file found it changed by another program since it was
    // last read or written here, and left it as it was.
    static DocumentError changedElsewhereError();
    // Whether the file at the path is no longer the version expected; never without one.
    static bool changedSince(const QString &path, const std::optional<FileVersion> &expected);

    // The menu commands. Failures other than cancelling are shown to the user.
    void saveDocument(Completion completion = {});
    void saveDocumentAs(Completion completion = {});
    void saveDocumentTo(Completion completion = {});
    void revertDocumentToSaved();
    // Asks to save changes when closing would lose them; done(true) once closed.
    void performClose(std::function<void(bool)> done = {});
    // Closes at once: waits for writes, ends the document and tells the controller.
    // An untitled document's autosaved file goes too unless keepAutosave is set.
    void close(bool keepAutosave = false);
    bool isClosed() const { return m_closed; }

    // Windows; a document without any shows nothing.
    virtual void showWindows() { }
    virtual bool hasVisibleWindow() const { return false; }
    virtual void hideWindows() { }
    // Whether the application's active window is one of this document's.
    virtual bool ownsActiveWindow() const { return false; }
    // The window this document's dialogs open over; null for a document without one.
    virtual QWidget *dialogWindow() const { return nullptr; }
    virtual void duplicateDocument();
    // For a copy just read from the passing file a duplicate goes through: whatever the
    // source's contents still fetch from the source's own file, the copy fetches there too.
    virtual void continueFrom(const Document &source) { Q_UNUSED(source) }
    // Renames or moves the file; an untitled document is saved instead.
    void renameDocument();
    void moveDocument();
    // Where a rename to the name puts the file: beside it, with the document's extension.
    // Refused (a DocumentError with its texts) for a blank name, one holding "/", or one
    // another file has.
    static std::variant<QString, DocumentError> renamedPath(
        const QString &path, const QString &name, const QString &extension);

Q_SIGNALS:
    // The edited state, the file or the name changed.
    void changed();
    void closed();

protected:
    // Takes on the main thread everything the write needs.
    virtual WriteJob prepareWrite(SaveOperation operation) = 0;
    virtual DocumentError readFromFile(const QString &path) = 0;
    // The read in its two steps; by default all of it happens in the main-thread step.
    virtual ReadJob prepareRead(const QString &path);
    // Runs when the document closes, after writes in progress have finished.
    virtual void willClose() { }
    // The user chose to close without saving.
    bool isDiscardingChanges() const { return m_discardingChanges; }

private:
    // The file as last read or written here, and its path then; writers queued one after
    // another each find the version the one before put in place.
    struct KnownVersion
    {
        std::mutex mutex;
        QString path;
        std::optional<FileVersion> version;

        // What a write of that kind to the target must find there; none when anything will do.
        std::optional<FileVersion> expectedAt(const QString &target, SaveOperation operation);
        void remember(const QString &path, const std::optional<FileVersion> &version);
    };
    // A write that never started has no generation.
    void finishWrite(const QUrl &url, SaveOperation operation, std::optional<quint64> generation,
        const DocumentError &error);
    void rememberVersion(const QString &path, const std::optional<FileVersion> &version);
    // Tells the user once, and asks again on each Save they choose.
    void noteChangedElsewhere(SaveOperation operation);
    // With `closing`, the question also offers to close without saving; closing(true) once the
    // document closed.
    void askAboutChangedFile(std::function<void(bool)> closing = {});
    // At quit, after the write into the document's own file failed: the edits go to the autosave
    // folder, and the user hears where they come back.
    void keepElsewhereAtQuit(const DocumentError &failure);
    void scheduleAutosave();
    // Into the autosave folder, at the place taken by the first such autosave.
    void autosaveElsewhere(Completion completion);
    void removeAutosavedContents();
    QUrl nextAutosaveUrl() const;
    void saveWithPanel(SaveOperation operation, const Completion &completion);
    // Moves the file and follows it; an existing file there is never replaced.
    void moveFileTo(const QString &target);
    // Shows a failure of a menu command before handing it on.
    static Completion reportingFailures(const Completion &completion);

    QUrl m_fileUrl;
    QUrl m_autosavedContentsFileUrl;
    QString m_displayName;
    QString m_untitledName;
    UndoManager *m_undoManager = nullptr;
    int m_changeCount = 0;
    quint64 m_generation = 0;
    quint64 m_autosavedGeneration = 0;
    int m_writesInFlight = 0;
    bool m_autosaveEnabled = false;
    bool m_closed = false;
    bool m_discardingChanges = false;
    // Set while quitting: every write runs at once, so its completion comes before the close.
    bool m_writingNow = false;
    // The newest generation a finished write of the document's contents holds; set by the
    // writer, which may run off the main thread.
    std::shared_ptr<std::atomic<quint64>> m_writtenGeneration = std::make_shared<std::atomic<quint64>>(0);
    WorkItemPtr m_autosaveWork;
    std::shared_ptr<KnownVersion> m_known = std::make_shared<KnownVersion>();
    bool m_toldChangedElsewhere = false;
    bool m_changeQuestionQueued = false;
};
