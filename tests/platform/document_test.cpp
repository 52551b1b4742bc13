/*
 * Exercises documents and their controller on a fake platform, from first save through autosave,
 * close, revert, duplicate and quit, to files changed behind the document's back. The document
 * here is a single text and the controller answers its panels from values the test set beforehand,
 * while the alerts are answered by button index. A typical test edits the text, advances or
 * settles the fake so that queued writes run, and then reads real files in a temporary folder. The
 * order matters: answers must be set before the call that asks, and asynchronous saves reach the
 * disk only once their queue is run.
 */
#include "platform/defaults.h"
#include "platform/document.h"
#include "platform/document_controller.h"
#include "platform/fake/fake_platform.h"
#include "platform/paths.h"
#include "platform/undo_manager.h"
#include "test_support.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using TestSupport::readFile;
using TestSupport::writeFile;

namespace {

// A document whose contents are one text.
class TextDocument : public Document
{
public:
    // Tests assign this directly, which the base class cannot notice; the fixture's edit() also
    // reports the change.
    QByteArray text;
    // When false, a save is finished by the time saveDocument() returns, so its result can be
    // checked without settling the fake.
    bool asynchronous = true;
    bool autosaveInPlace = true;
    // Read after close() in one test, so the document object has to outlive that call.
    QStringList events;
    // Where each write went.
    std::shared_ptr<QStringList> writtenTo = std::make_shared<QStringList>();

    QString fileExtension() const override { return QStringLiteral("txtdoc"); }
    bool autosavesInPlace() const override { return autosaveInPlace; }
    bool canAsynchronouslyWrite(SaveOperation) const override { return asynchronous; }

protected:
    // Splits a save in two: the contents are taken now, and the returned job writes them later,
    // perhaps after more edits. The job holds its own copies and not the document, so neither a
    // later edit nor the document's end can change what it writes.
    WriteJob prepareWrite(SaveOperation) override
    {
        // The copy shares its bytes with the text until one of them changes, so taking it costs
        // little.
        const QByteArray snapshot = text;
        return [snapshot, writtenTo = writtenTo](const QString &path) {
            // Notes the path the job was handed, which may be a temporary one and not the
            // document's own file.
            writtenTo->append(path);
            return writeFile(path, snapshot) ? DocumentError()
                                             : DocumentError::of(DocumentErrorKind::WriteFailed);
        };
    }
    // The text is replaced only once the data is accepted, so a failed read leaves the old
    // contents in place.
    DocumentError readFromFile(const QString &path) override
    {
        const QByteArray data = readFile(path);
        // Lets a test make an unreadable document simply by writing a file that starts with this
        // word.
        if (data.startsWith("corrupt"))
            return DocumentError::of(DocumentErrorKind::CorruptFile);
        text = data;
        return {};
    }
    void willClose() override { events.append(QStringLiteral("willClose")); }
};

// Answers the panels from values instead of showing them, so that a save, open, rename or move
// runs straight through without a user.
class TextController : public DocumentController
{
public:
    // Used up from the front, one for each save panel, so a test that saves twice has to supply
    // two answers or set the list again.
    QList<QUrl> savePanelAnswers;
    QList<QUrl> openPanelAnswer;

    QUrl runSavePanel(Document *) override
    {
        // An empty URL is how a cancelled panel looks, so a test that sets no answer gets a
        // cancel.
        return savePanelAnswers.isEmpty() ? QUrl() : savePanelAnswers.takeFirst();
    }
    QList<QUrl> runOpenPanel() override { return openPanelAnswer; }
    // Left unset, the panel returns no name; the same goes for the move answer below.
    std::optional<QString> renameAnswer;
    std::optional<QString> moveAnswer;
    std::optional<QString> runRenamePanel(Document *) override { return renameAnswer; }
    std::optional<QString> runMovePanel(Document *) override { return moveAnswer; }

protected:
    // The fixture casts documents to TextDocument without a check, which holds only as long as
    // this makes nothing else.
    Document *makeUntitledDocument() override { return new TextDocument; }
    QString fileExtension() const override { return QStringLiteral("txtdoc"); }
};

class DocumentTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QUrl url(const QString &name) const { return QUrl::fromLocalFile(path(name)); }
    TextDocument *newDocument()
    {
        return static_cast<TextDocument *>(m_controller.openUntitledDocumentAndDisplay());
    }
    TextDocument *open(const QString &name)
    {
        // A failed open gives a null pointer, which the cast keeps null, so callers can assert on
        // the result.
        return static_cast<TextDocument *>(m_controller.openDocument(url(name)));
    }
    // Does what an editing command would: changes the contents, then counts the change. Without
    // the second step the document would not know that it has something to save.
    void edit(TextDocument *document, const QByteArray &text)
    {
        document->text = text;
        document->updateChangeCount(ChangeKind::Done);
    }
    // A folder that does not exist yet lists as empty, so this can be asked before the first
    // autosave.
    QStringList autosavedFiles() const { return QDir(Document::autosaveFolder()).entryList(QDir::Files); }

    // Members are built in this order and destroyed in reverse: the scratch data home and the fake
    // platform are there before the controller and go after it.
    TestSupport::ScratchDataHome m_home;
    FakePlatform m_fake;
    QTemporaryDir m_dir;
    TextController m_controller;
};

} // namespace

// With "Untitled" and "Untitled 2" open, closing the first frees the bare name. The next document
// takes it, and the one after that skips the 2 still in use and becomes "Untitled 3".
TEST_F(DocumentTest, UntitledNamesTakeTheLowestFreeNumberAndFilesShowTheirBaseName)
{
    TextDocument *first = newDocument();
    TextDocument *second = newDocument();
    EXPECT_EQ(first->displayName(), QStringLiteral("Untitled"));
    EXPECT_EQ(second->displayName(), QStringLiteral("Untitled 2"));
    first->close();
    EXPECT_EQ(newDocument()->displayName(), QStringLiteral("Untitled"));
    EXPECT_EQ(newDocument()->displayName(), QStringLiteral("Untitled 3"));

    ASSERT_TRUE(writeFile(path("Plan.txtdoc"), "plan"));
    EXPECT_EQ(open("Plan.txtdoc")->displayName(), QStringLiteral("Plan"));
    // One no controller named yet is never nameless in what the user reads.
    EXPECT_EQ(TextDocument().displayName(), QStringLiteral("Untitled"));
}

TEST_F(DocumentTest, ChangeCountFollowsTheUndoManager)
{
    TextDocument *document = newDocument();
    UndoManager *undo = document->undoManager();
    // Serves only as the object the undo steps are registered for; nothing is called on it.
    QObject target;
    // Each step registers its opposite, as editing commands do.
    std::function<void()> step = [&] { undo->registerUndo(&target, step); };
    undo->registerUndo(&target, step);
    // Work that waits on the main queue is run before the edited state is looked at and before
    // undo is called.
    m_fake.fakeMainQueue.runPending();
    EXPECT_TRUE(document->isDocumentEdited());
    // Running the step registers it again, which is what gives redo something to run. The count
    // goes from 1 to 0 here and back to 1 at the redo.
    undo->undo();
    EXPECT_FALSE(document->isDocumentEdited());
    undo->redo();
    EXPECT_TRUE(document->isDocumentEdited());
    // Clears the edited state without touching the undo steps, as a save would.
    document->updateChangeCount(ChangeKind::Cleared);
    EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(DocumentTest, SavingUntitledAsksForAPlaceAndRemembersTheFile)
{
    TextDocument *document = newDocument();
    edit(document, "one");
    m_controller.savePanelAnswers = {url("Saved.txtdoc")};
    // Starts as a failure, so the check below also catches a callback that never ran.
    DocumentError result = DocumentError::of(DocumentErrorKind::WriteFailed);
    document->saveDocument([&](const DocumentError &error) { result = error; });
    // The write is asynchronous: until the fake is settled, neither the file nor the callback's
    // result is there.
    m_fake.settle();
    EXPECT_FALSE(result);
    EXPECT_EQ(readFile(path("Saved.txtdoc")), "one");
    EXPECT_EQ(document->fileUrl(), url("Saved.txtdoc"));
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_EQ(m_controller.recentDocumentURLs(), QList<QUrl>({url("Saved.txtdoc")}));

    // Save a Copy leaves the document on its own file.
    m_controller.savePanelAnswers = {url("Copy.txtdoc")};
    // Writes the same text to the second place, yet the document's URL must still name the first.
    document->saveDocumentTo();
    m_fake.settle();
    EXPECT_EQ(readFile(path("Copy.txtdoc")), "one");
    EXPECT_EQ(document->fileUrl(), url("Saved.txtdoc"));

    // A cancelled panel is no failure to report.
    document->saveDocumentAs([&](const DocumentError &error) { result = error; });
    // Both earlier answers are used up, so the panel returns an empty URL. The callback has to
    // report that before saveDocumentAs() returns, as nothing is settled in between.
    EXPECT_EQ(result.kind, DocumentErrorKind::Cancelled);
    EXPECT_TRUE(m_fake.fakeAlerts.shown.isEmpty());
}

// Three edits and two saves: the text of each save is fixed when it is asked for, not when its
// write runs.
TEST_F(DocumentTest, EachWriteKeepsTheSnapshotOfItsOwnSave)
{
    ASSERT_TRUE(writeFile(path("Doc.txtdoc"), "old"));
    TextDocument *document = open("Doc.txtdoc");
    edit(document, "first");
    document->saveDocument();
    edit(document, "second");
    // Both writes are queued; the first must not pick up the second's contents.
    document->saveDocument();
    edit(document, "third");
    // The writes wait in this queue until the test runs it, which leaves room to edit in between.
    // The name has to match the one the document uses.
    FakeSerialQueue &queue = m_fake.fakeDispatcher.queue(QStringLiteral("tavelko.document.write"));
    ASSERT_EQ(queue.pendingCount(), 2);
    // The jobs run in the order they were queued, so "second" is written last. The third text
    // belongs to no job and stays in memory only.
    queue.runAll();
    EXPECT_EQ(readFile(path("Doc.txtdoc")), "second");
    m_fake.settle();
    // The edit made while writing is still unsaved.
    EXPECT_TRUE(document->isDocumentEdited());
}

// The save is still queued when close() is called, as nothing has been settled.
TEST_F(DocumentTest, CloseWaitsForAWriteInProgress)
{
    ASSERT_TRUE(writeFile(path("Doc.txtdoc"), "old"));
    TextDocument *document = open("Doc.txtdoc");
    edit(document, "new");
    document->saveDocument();
    QPointer<TextDocument> watched(document);
    document->close();
    // Read before settling, so only close() itself can have brought the write to the disk.
    EXPECT_EQ(readFile(path("Doc.txtdoc")), "new");
    EXPECT_EQ(document->events, QStringList({"willClose"}));
    EXPECT_TRUE(m_controller.documents().isEmpty());
    m_fake.settle();
}

TEST_F(DocumentTest, UntitledDocumentsAutosaveIntoTheAutosaveFolderAndComeBack)
{
    TextDocument *document = newDocument();
    edit(document, "draft");
    // Stops half a second short of the delay, and the advance by 1 below then ends half a second
    // past it. Together they pin the autosave to the delay itself.
    m_fake.advance(Document::autosavingDelay - 0.5);
    EXPECT_TRUE(autosavedFiles().isEmpty());
    m_fake.advance(1);
    m_fake.settle();
    ASSERT_EQ(autosavedFiles().size(), 1);
    // The two states are separate: an autosave into the folder makes the edits recoverable, but
    // the document still has no file of its own and so stays edited.
    EXPECT_FALSE(document->hasUnautosavedChanges());
    EXPECT_TRUE(document->isDocumentEdited());
    // A second round writes the same file again.
    edit(document, "draft 2");
    m_fake.advance(Document::autosavingDelay);
    m_fake.settle();
    ASSERT_EQ(autosavedFiles().size(), 1);

    // Quitting keeps the file; the next launch reopens it untitled and edited.
    m_controller.prepareForQuit();
    // A second controller in the same process stands for the next launch. It knows the draft only
    // through what was left on disk and in the defaults.
    TextController nextLaunch;
    nextLaunch.reopenAutosavedDocuments();
    ASSERT_EQ(nextLaunch.documents().size(), 1);
    auto *restored = static_cast<TextDocument *>(nextLaunch.documents().first());
    EXPECT_EQ(restored->text, "draft 2");
    EXPECT_TRUE(restored->fileUrl().isEmpty());
    EXPECT_TRUE(restored->isDocumentEdited());
    // The restored text is already in the autosave folder, so there is nothing new to autosave
    // although the document counts as edited.
    EXPECT_FALSE(restored->hasUnautosavedChanges());

    // Closing without saving throws the autosaved copy away.
    m_fake.fakeAlerts.answer = 1;
    // Answer 1 is "Don't Save", the second of the buttons Save…, Don't Save and Cancel.
    restored->performClose();
    EXPECT_TRUE(autosavedFiles().isEmpty());
}

// With a file of its own, the document autosaves straight into it. That counts as a real save, so
// the edited state clears and the autosave folder stays empty.
TEST_F(DocumentTest, DocumentsWithAFileAutosaveInPlace)
{
    ASSERT_TRUE(writeFile(path("Doc.txtdoc"), "old"));
    TextDocument *document = open("Doc.txtdoc");
    edit(document, "new");
    m_fake.advance(Document::autosavingDelay);
    m_fake.settle();
    EXPECT_EQ(readFile(path("Doc.txtdoc")), "new");
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_TRUE(autosavedFiles().isEmpty());
}

TEST_F(DocumentTest, ClosingAnEditedUntitledDocumentAsks)
{
    TextDocument *document = newDocument();
    edit(document, "x");
    // Starts as the opposite of what is expected, so a callback that never ran would fail the
    // check.
    bool closed = true;
    // The answer is an index into the alert's buttons: 2 is Cancel here, and the 0 used further
    // down is "Save…".
    m_fake.fakeAlerts.answer = 2;
    document->performClose([&](bool done) { closed = done; });
    EXPECT_FALSE(closed);
    ASSERT_EQ(m_fake.fakeAlerts.shown.size(), 1);
    EXPECT_EQ(m_fake.fakeAlerts.shown[0].messageText,
        QStringLiteral("Do you want to save the changes made to the document “Untitled”?"));
    EXPECT_EQ(m_fake.fakeAlerts.shown[0].buttons, QStringList({"Save…", "Don't Save", "Cancel"}));

    m_fake.fakeAlerts.answer = 0;
    // "Save…" on an untitled document goes on to the save panel, so that needs an answer as well.
    // The document closes only after the write has succeeded.
    m_controller.savePanelAnswers = {url("Kept.txtdoc")};
    document->performClose([&](bool done) { closed = done; });
    m_fake.settle();
    EXPECT_TRUE(closed);
    EXPECT_EQ(readFile(path("Kept.txtdoc")), "x");
    EXPECT_TRUE(m_controller.documents().isEmpty());
}

// The edits have a file to go to, so closing saves them there and shows no alert. Compare the
// untitled document above, which has to ask.
TEST_F(DocumentTest, ClosingADocumentThatAutosavesInPlaceSavesWithoutAsking)
{
    ASSERT_TRUE(writeFile(path("Doc.txtdoc"), "old"));
    TextDocument *document = open("Doc.txtdoc");
    edit(document, "new");
    bool closed = false;
    document->performClose([&](bool done) { closed = done; });
    m_fake.settle();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(m_fake.fakeAlerts.shown.isEmpty());
    EXPECT_EQ(readFile(path("Doc.txtdoc")), "new");
}

// Collects one failure of each kind and compares the alert texts at the end, so the order of the
// steps below is also the order of the expected messages.
TEST_F(DocumentTest, FailuresAreShownWithTheMeaningOfTheirKind)
{
    ASSERT_TRUE(writeFile(path("Bad.txtdoc"), "corrupt"));
    DocumentError error;
    // A failed open does three things: returns null, fills in the error and shows an alert. It
    // leaves no document behind in the controller.
    EXPECT_EQ(m_controller.openDocument(url("Bad.txtdoc"), &error), nullptr);
    EXPECT_EQ(error.kind, DocumentErrorKind::CorruptFile);
    EXPECT_EQ(m_controller.openDocument(url("Absent.txtdoc"), &error), nullptr);
    EXPECT_EQ(error.kind, DocumentErrorKind::NoSuchFile);
    EXPECT_TRUE(m_controller.documents().isEmpty());

    TextDocument *document = newDocument();
    edit(document, "x");
    // The folder "gone" is never made, so the file cannot be created there.
    m_controller.savePanelAnswers = {QUrl::fromLocalFile(path("gone/Doc.txtdoc"))};
    document->saveDocument([&](const DocumentError &e) { error = e; });
    m_fake.settle();
    EXPECT_EQ(error.kind, DocumentErrorKind::WriteFailed);
    // A failed save must not clear the edited state, or the text could be lost at the next close.
    EXPECT_TRUE(document->isDocumentEdited());
    QStringList expected = {DocumentError::meaning(DocumentErrorKind::CorruptFile),
        DocumentError::meaning(DocumentErrorKind::NoSuchFile),
        DocumentError::meaning(DocumentErrorKind::WriteFailed)};

    // Permissions bind everyone but the superuser.
    if (geteuid() != 0) {
        QDir().mkpath(path("locked"));
        // Owner read and execute without write: the folder can be entered, but no file can be made
        // in it.
        QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner);
        m_controller.savePanelAnswers = {QUrl::fromLocalFile(path("locked/Doc.txtdoc"))};
        // The document is still untitled after the first failure, so saving asks for a place
        // again.
        document->saveDocument([&](const DocumentError &e) { error = e; });
        m_fake.settle();
        QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(error.kind, DocumentErrorKind::NoPermission);
        expected.append(DocumentError::meaning(DocumentErrorKind::NoPermission));
    }

    QStringList messages;
    for (const AlertRequest &alert : m_fake.fakeAlerts.shown)
        messages.append(alert.messageText);
    EXPECT_EQ(messages, expected);
    // A cancel has no message, which fits with its being reported to the callback but not shown.
    EXPECT_TRUE(DocumentError::meaning(DocumentErrorKind::Cancelled).isEmpty());
}

// Reverting asks first: answer 1 keeps the edits and answer 0 reads the file back. Both take
// effect before the call returns.
TEST_F(DocumentTest, RevertReadsTheFileBackAndClearsTheEdits)
{
    ASSERT_TRUE(writeFile(path("Doc.txtdoc"), "saved"));
    TextDocument *document = open("Doc.txtdoc");
    document->asynchronous = false;
    document->autosaveInPlace = false;
    edit(document, "changed");
    m_fake.fakeAlerts.answer = 1;
    document->revertDocumentToSaved();
    EXPECT_EQ(document->text, "changed");
    m_fake.fakeAlerts.answer = 0;
    document->revertDocumentToSaved();
    EXPECT_EQ(document->text, "saved");
    EXPECT_FALSE(document->isDocumentEdited());
}

// The copy holds the text as it is in memory, "plan 2", while the original's file keeps "plan". It
// has no file and nothing autosaved yet, so its edits exist only in memory until the next
// autosave.
TEST_F(DocumentTest, DuplicateIsAnEditedUntitledCopy)
{
    ASSERT_TRUE(writeFile(path("Plan.txtdoc"), "plan"));
    TextDocument *document = open("Plan.txtdoc");
    edit(document, "plan 2");
    auto *copy = static_cast<TextDocument *>(m_controller.duplicateDocument(document));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->text, "plan 2");
    EXPECT_TRUE(copy->fileUrl().isEmpty());
    EXPECT_EQ(copy->displayName(), QStringLiteral("Plan copy"));
    EXPECT_TRUE(copy->hasUnautosavedChanges());
    EXPECT_EQ(readFile(path("Plan.txtdoc")), "plan");
}

TEST_F(DocumentTest, DuplicateNeverPassesThroughTheSharedTemporaryFolder)
{
    // An untitled document that was never saved has written nothing yet, so the single path
    // recorded below must come from the duplication.
    TextDocument *document = newDocument();
    edit(document, "private");
    ASSERT_TRUE(m_controller.duplicateDocument(document));
    // The whole canvas passes through a file: only ever one other users cannot read.
    ASSERT_EQ(document->writtenTo->size(), 1);
    // The slash makes the folder match as a whole: without it, a neighbour whose name merely
    // begins the same way would pass.
    EXPECT_TRUE(document->writtenTo->first().startsWith(Paths::userTemporary() + QLatin1Char('/')))
        << document->writtenTo->first().toStdString();
}

TEST_F(DocumentTest, RecentListIsNewestFirstWithoutRepeatsAndBounded)
{
    // With the maximum at 10 this notes 0 to 11, and the oldest two, 0 and 1, drop out.
    for (int i = 0; i < DocumentController::maximumRecentDocumentCount + 2; ++i)
        m_controller.noteRecentDocumentURL(url(QString::number(i)));
    // Still in the list, so it moves to the front instead of being added again: 5, 11, 10, 9 and
    // so on, still ten entries.
    m_controller.noteRecentDocumentURL(url("5"));
    const QList<QUrl> recent = m_controller.recentDocumentURLs();
    ASSERT_EQ(recent.size(), DocumentController::maximumRecentDocumentCount);
    EXPECT_EQ(recent[0], url("5"));
    EXPECT_EQ(recent[1], url("11"));
    EXPECT_EQ(recent.count(url("5")), 1);
    // The list is kept in the defaults under this key, which is how it outlasts the controller.
    EXPECT_TRUE(platform().defaults->stringListValue(QStringLiteral("recentDocumentURLs")).has_value());
}

// A write killed midway leaves its partial file beside the document: the next save or open of
// that document removes the ones of processes that are gone, and nothing else.
TEST_F(DocumentTest, StalePartialFilesOfThisDocumentGoAtTheNextSaveOrOpen)
{
    // Only 4242 is added to the fake's processes, so a partial file naming it belongs to a running
    // program, while 999999 counts as gone.
    m_fake.fakeProcesses.add(4242, 1, QStringLiteral("tavelko"));
    // A partial file's name is a dot, the document's file name, a marker, the id of the writing
    // process and a random-looking tail. The clean-up has to tell both the document and the
    // process from it.
    const QString gone = QStringLiteral(".a.txtdoc.tavelko-partial-999999-0123456789abcdef0123456789abcdef");
    // A temporary file made while writing the partial one: it carries the whole outer name in
    // front and has to go with it.
    const QString goneInner = gone + QStringLiteral(".fedcba98765432100123456789abcdef.tmp");
    const QString running = QStringLiteral(".a.txtdoc.tavelko-partial-4242-0123456789abcdef0123456789abcdef");
    // The process is gone here too, but the file belongs to another document, so opening or saving
    // this one must leave it.
    const QString otherDocument
        = QStringLiteral(".b.txtdoc.tavelko-partial-999999-0123456789abcdef0123456789abcdef");
    const QString otherProgram = QStringLiteral(".a.txtdoc.swp");
    const QStringList planted {gone, goneInner, running, otherDocument, otherProgram};
    const auto plant = [&] {
        for (const QString &name : planted)
            ASSERT_TRUE(writeFile(path(name), "partial"));
    };
    const auto left = [&] {
        // The planted names start with a dot, so they are listed only when hidden files are asked
        // for.
        QStringList names = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral("a.txtdoc"));
        names.sort();
        return names;
    };
    // What must survive: the running process's file, the other document's and the other program's.
    // Both lists are sorted so that the folder's order does not matter.
    QStringList expected {running, otherDocument, otherProgram};
    expected.sort();

    ASSERT_TRUE(writeFile(path(QStringLiteral("a.txtdoc")), "text"));
    plant();
    TextDocument *document = open(QStringLiteral("a.txtdoc"));
    ASSERT_TRUE(document);
    EXPECT_EQ(left(), expected);

    // Opening has already removed two of the files, so they are planted again to show that saving
    // cleans up by itself.
    plant();
    document->asynchronous = false;
    edit(document, "more");
    // Empty until the callback runs, which tells "never called" apart from "called without an
    // error".
    std::optional<DocumentError> result;
    document->saveDocument([&result](const DocumentError &error) { result = error; });
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    EXPECT_EQ(left(), expected);
    EXPECT_EQ(readFile(path(QStringLiteral("a.txtdoc"))), "more");
}

namespace {

// Each leaves different traces. Writing in place keeps the inode but changes size and times, a
// rename brings a new inode, touching moves the time over the same bytes, and the last leaves the
// change time as the only sign.
enum class OtherWrite { RewrittenInPlace, ReplacedByRename, TouchedOnly, SizeAndTimeKept };

// Other bytes of the same size, with the modification time put back, as a sync tool that keeps
// times writes: only the change time, which no program can set, tells.
void rewriteKeepingSizeAndTime(const QString &file)
{
    const QByteArray name = QFile::encodeName(file);
    struct stat before
    {
    };
    // A failed assertion in a helper ends the helper only, not the test that called it.
    ASSERT_EQ(::stat(name.constData(), &before), 0);
    QByteArray bytes = readFile(file);
    // Same length, other contents: "mine" becomes "tttt".
    bytes.fill('t');
    {
        // The inner block closes the file before the times are put back; bytes flushed later would
        // move the modification time again. Opening only an existing file keeps the inode.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::ExistingOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    // The change time moves with the clock's coarse tick: stamped until the tick has passed.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    const QDeadlineTimer deadline(5000);
    struct stat after
    {
    };
    do {
        // Setting the times also stamps the change time with the present, so repeating the call
        // moves it on until it differs from the one before.
        ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
        ASSERT_EQ(::stat(name.constData(), &after), 0);
    } while (after.st_ctim.tv_sec == before.st_ctim.tv_sec && after.st_ctim.tv_nsec == before.st_ctim.tv_nsec
        && !deadline.hasExpired());
    // Confirms that the disguise worked: inode, size and modification time are as before and only
    // the change time differs. Otherwise a test could pass because of some plainer sign.
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    ASSERT_FALSE(
        after.st_ctim.tv_sec == before.st_ctim.tv_sec && after.st_ctim.tv_nsec == before.st_ctim.tv_nsec);
}

// What another program does to the file: a sync tool writing in place, one putting a new file
// in its place, one only stamping a new time on the same bytes, one putting the time back.
void changeAsAnotherProgram(const QString &file, OtherWrite how)
{
    switch (how) {
    case OtherWrite::SizeAndTimeKept:
        rewriteKeepingSizeAndTime(file);
        break;
    case OtherWrite::RewrittenInPlace: {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Fourteen bytes, so the size differs from both "mine" with 4 and "saved here" with 10.
        ASSERT_EQ(out.write("theirs, longer"), 14);
        break;
    }
    case OtherWrite::ReplacedByRename:
        // The new file is written beside the old one and renamed over it, so the name leads to
        // another inode at once.
        ASSERT_TRUE(writeFile(file + QStringLiteral(".sync"), "theirs, longer"));
        ASSERT_EQ(::rename(QFile::encodeName(file + QStringLiteral(".sync")).constData(),
                      QFile::encodeName(file).constData()),
            0);
        break;
    case OtherWrite::TouchedOnly: {
        QFile out(file);
        // Opening for reading and writing does not truncate, so the bytes stay as they were.
        ASSERT_TRUE(out.open(QIODevice::ReadWrite));
        // An hour into the past, so a check that looked only for newer files would miss it.
        ASSERT_TRUE(out.setFileTime(
            QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
        break;
    }
    }
}

} // namespace

// A file another program changed after we read or last wrote it is never written over without
// the user's word: autosaves keep the edits and say so once, Save asks each time, quitting keeps
// the edits in the autosave folder, and "Save Anyway" or "Save As…" are the ways on.
TEST_F(DocumentTest, AFileAnotherProgramChangedIsNotWrittenOver)
{
    // Each kind of change is tried after a plain open and, but for the touch, also after a save of
    // our own, since a save has to renew what the document remembers of its file.
    const struct
    {
        OtherWrite how;
        bool afterOwnSave;
    } cases[] = {
        {OtherWrite::RewrittenInPlace, false},
        {OtherWrite::ReplacedByRename, false},
        {OtherWrite::TouchedOnly, false},
        {OtherWrite::SizeAndTimeKept, false},
        {OtherWrite::RewrittenInPlace, true},
        {OtherWrite::ReplacedByRename, true},
        {OtherWrite::SizeAndTimeKept, true},
    };
    int round = 0;
    for (const auto &test : cases) {
        SCOPED_TRACE(QStringLiteral("how %1, after our save %2")
                         .arg(int(test.how))
                         .arg(test.afterOwnSave)
                         .toStdString());
        // A fresh name for each round, so nothing remembered about one file carries over to the
        // next.
        const QString name = QStringLiteral("Doc%1.txtdoc").arg(++round);
        ASSERT_TRUE(writeFile(path(name), "mine"));
        TextDocument *document = open(name);
        if (test.afterOwnSave) {
            edit(document, "saved here");
            document->saveDocument();
            m_fake.settle();
            ASSERT_EQ(readFile(path(name)), "saved here");
        }
        changeAsAnotherProgram(path(name), test.how);
        // Read back instead of spelled out, as the contents depend on the kind of change: a
        // touched file still says "mine".
        const QByteArray theirs = readFile(path(name));
        m_fake.fakeAlerts.shown.clear();
        // Cancel, the last of the three buttons an autosave or a plain save offers.
        m_fake.fakeAlerts.answer = 2;

        // Two rounds of autosave: the file stays theirs, and the user hears it once.
        for (const QByteArray &text : {QByteArray("edit 1"), QByteArray("edit 2")}) {
            edit(document, text);
            m_fake.advance(Document::autosavingDelay);
            m_fake.settle();
            EXPECT_EQ(readFile(path(name)), theirs);
        }
        ASSERT_EQ(m_fake.fakeAlerts.shown.size(), 1);
        // A reference into the list of alerts, used only before the next alert can be added to it.
        const AlertRequest &asked = m_fake.fakeAlerts.shown[0];
        EXPECT_EQ(asked.messageText,
            QStringLiteral("“%1” was changed by another program.").arg(document->displayName()));
        EXPECT_EQ(asked.buttons, QStringList({"Save As…", "Save Anyway", "Cancel"}));
        EXPECT_TRUE(document->hasUnwrittenEdits());

        // Closing does not write over it either: the question comes again, and Cancel keeps
        // the window.
        m_fake.fakeAlerts.answer = 3;
        bool closed = true;
        // When closing, the alert has "Don't Save" as well, so Cancel has moved from index 2 to 3.
        document->performClose([&](bool done) { closed = done; });
        m_fake.settle();
        EXPECT_FALSE(closed);
        EXPECT_EQ(m_fake.fakeAlerts.shown.size(), 2);
        EXPECT_EQ(readFile(path(name)), theirs);

        // Save As keeps both.
        m_fake.fakeAlerts.answer = 0;
        m_controller.savePanelAnswers = {url(name + QStringLiteral(".copy"))};
        // Saving asks again although the autosaves were already cancelled. Answer 0 is "Save As…",
        // which leads on to the panel answer set above.
        document->saveDocument();
        m_fake.settle();
        EXPECT_EQ(readFile(path(name + QStringLiteral(".copy"))), "edit 2");
        EXPECT_EQ(readFile(path(name)), theirs);
        document->close();
    }

    // Save Anyway writes over it; then saves go on as before.
    ASSERT_TRUE(writeFile(path("Any.txtdoc"), "mine"));
    TextDocument *document = open("Any.txtdoc");
    changeAsAnotherProgram(path("Any.txtdoc"), OtherWrite::ReplacedByRename);
    edit(document, "ours");
    m_fake.fakeAlerts.shown.clear();
    m_fake.fakeAlerts.answer = 1;
    // Answer 1 is "Save Anyway".
    document->saveDocument();
    m_fake.settle();
    EXPECT_EQ(readFile(path("Any.txtdoc")), "ours");
    ASSERT_EQ(m_fake.fakeAlerts.shown.size(), 1);
    // The forced write is now the state the document knows, so the following autosave goes through
    // without a second alert.
    edit(document, "ours again");
    m_fake.advance(Document::autosavingDelay);
    m_fake.settle();
    EXPECT_EQ(readFile(path("Any.txtdoc")), "ours again");
    EXPECT_EQ(m_fake.fakeAlerts.shown.size(), 1);

    // Quitting asks nothing: it keeps the edits where they come back from, and says so.
    changeAsAnotherProgram(path("Any.txtdoc"), OtherWrite::RewrittenInPlace);
    edit(document, "at quit");
    // There is no time for a question at quit: the alert has a single button, and the edits go to
    // the autosave folder instead of over the other program's file.
    m_controller.prepareForQuit();
    EXPECT_EQ(readFile(path("Any.txtdoc")), "theirs, longer");
    ASSERT_EQ(m_fake.fakeAlerts.shown.size(), 2);
    EXPECT_EQ(m_fake.fakeAlerts.shown[1].buttons, QStringList {"OK"});
    const QStringList kept = autosavedFiles();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFile(QDir(Document::autosaveFolder()).filePath(kept[0])), "at quit");
}

namespace {

// The change time in nanoseconds as one number, so two of them compare directly. A file that
// cannot be examined gives -1, which is earlier than a present-day stamp.
qint64 changeTimeOf(const QString &file)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(file).constData(), &info) != 0)
        return -1;
    // Widened before multiplying: present-day seconds times a billion are around 1.7e18, which
    // fits into 64 bits but not into 32.
    return qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
}

// Waits until a change now is stamped later than the file's last one, whatever the clock's tick.
void passChangeTimeOf(const QString &file, const QString &scratch)
{
    // Rewrites a scratch file until its stamp is later than the file's. The scratch file should be
    // in the same file system, so that both are stamped alike.
    const QDeadlineTimer deadline(5000);
    do
        ASSERT_TRUE(writeFile(scratch, "tick"));
    while (changeTimeOf(scratch) <= changeTimeOf(file) && !deadline.hasExpired());
}

} // namespace

// Our own saves, renames and moves give the file a new change time; none of them is taken for
// another program's change.
TEST_F(DocumentTest, OwnSavesRenamesAndMovesAreNotTakenForAnotherProgram)
{
    ASSERT_TRUE(writeFile(path(QStringLiteral("Own.txtdoc")), "mine"));
    TextDocument *document = open(QStringLiteral("Own.txtdoc"));
    ASSERT_TRUE(document);
    m_fake.fakeAlerts.shown.clear();
    // Edits, lets the autosave run and tells whether the text reached the file. The wait comes
    // first, so the write surely gets a new change time; within the same tick, a forgotten update
    // of the remembered time would go unnoticed.
    const auto autosaves = [&](const QByteArray &text) {
        passChangeTimeOf(document->fileUrl().toLocalFile(), path(QStringLiteral("scratch")));
        edit(document, text);
        m_fake.advance(Document::autosavingDelay);
        m_fake.settle();
        return readFile(document->fileUrl().toLocalFile()) == text;
    };
    EXPECT_TRUE(autosaves("one"));
    EXPECT_TRUE(autosaves("two"));
    passChangeTimeOf(document->fileUrl().toLocalFile(), path(QStringLiteral("scratch")));
    // Given without an extension; the expected URL shows that the document adds its own.
    m_controller.renameAnswer = QStringLiteral("Renamed");
    document->renameDocument();
    ASSERT_EQ(document->fileUrl(), url(QStringLiteral("Renamed.txtdoc")));
    // The autosave after the rename is the real check: it is held back if the new change time is
    // taken for someone else's.
    EXPECT_TRUE(autosaves("three"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("moved"))));
    passChangeTimeOf(document->fileUrl().toLocalFile(), path(QStringLiteral("scratch")));
    // The answer is a folder, and the file keeps its name inside it.
    m_controller.moveAnswer = path(QStringLiteral("moved"));
    document->moveDocument();
    ASSERT_EQ(document->fileUrl(), url(QStringLiteral("moved/Renamed.txtdoc")));
    EXPECT_TRUE(autosaves("four"));
    EXPECT_TRUE(m_fake.fakeAlerts.shown.isEmpty());
}

// Closing a document whose file another program changed asks what to do with the edits, as any
// close does: each answer does what it says, and the question comes once.
TEST_F(DocumentTest, ClosingAfterAnotherProgramChangedTheFileOffersEveryAnswer)
{
    // One row for each button, with its index, whether the document closes, and what the file and
    // the copy then hold. An empty copy means that none was written.
    const struct
    {
        const char *answer;
        int button;
        bool closed;
        QByteArray file;
        QByteArray copy;
    } cases[] = {
        {"Save As", 0, true, "theirs", "edited"},
        {"Save Anyway", 1, true, "edited", {}},
        {"Don't Save", 2, true, "theirs", {}},
        {"Cancel", 3, false, "theirs", {}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.answer);
        // Named after the answer, so the alert's text, which quotes the document's name, can be
        // checked against the same string.
        const QString name = QStringLiteral("%1.txtdoc").arg(QLatin1String(test.answer));
        ASSERT_TRUE(writeFile(path(name), "mine"));
        TextDocument *document = open(name);
        ASSERT_TRUE(document);
        ASSERT_TRUE(writeFile(path(name), "theirs"));
        edit(document, "edited");
        m_fake.fakeAlerts.shown.clear();
        m_fake.fakeAlerts.answer = test.button;
        // Set in each round though only "Save As" uses it; assigning the list anew drops an answer
        // left over from the round before.
        m_controller.savePanelAnswers = {url(name + QStringLiteral(".copy"))};

        // The opposite of what is expected, so a close that never reports back fails.
        bool closed = !test.closed;
        document->performClose([&](bool done) { closed = done; });
        m_fake.settle();
        EXPECT_EQ(closed, test.closed);
        ASSERT_EQ(m_fake.fakeAlerts.shown.size(), 1);
        const AlertRequest &asked = m_fake.fakeAlerts.shown[0];
        EXPECT_EQ(asked.messageText, QStringLiteral("“%1” was changed by another program.").arg(test.answer));
        EXPECT_EQ(asked.buttons, QStringList({"Save As…", "Save Anyway", "Don't Save", "Cancel"}));
        EXPECT_EQ(readFile(path(name)), test.file);
        EXPECT_EQ(readFile(path(name + QStringLiteral(".copy"))), test.copy);
        // Only the pointer is compared, so this works even when the document is already gone.
        EXPECT_EQ(m_controller.documents().contains(document), !test.closed);
        // Nothing is kept for the next start: the user chose what became of the edits.
        EXPECT_TRUE(autosavedFiles().isEmpty());
        if (!test.closed)
            document->close();
    }
}

// Edits that quitting could not write into their own file come back at the next start, untitled
// but named after that file, as the alert at quit said; the name stays with them until saved.
TEST_F(DocumentTest, EditsKeptAtQuitComeBackUnderTheNameOfTheirFile)
{
    ASSERT_TRUE(writeFile(path("Plan.txtdoc"), "mine"));
    TextDocument *document = open("Plan.txtdoc");
    ASSERT_TRUE(document);
    changeAsAnotherProgram(path("Plan.txtdoc"), OtherWrite::ReplacedByRename);
    const QByteArray theirs = readFile(path("Plan.txtdoc"));
    // Made after the other program's change, so at quit the edits cannot go into their own file.
    edit(document, "kept");
    m_controller.prepareForQuit();
    ASSERT_EQ(m_fake.fakeAlerts.shown.size(), 1);
    EXPECT_EQ(
        m_fake.fakeAlerts.shown[0].messageText, QStringLiteral("“Plan” was changed by another program."));
    EXPECT_EQ(m_fake.fakeAlerts.shown[0].informativeText,
        QStringLiteral("Your changes weren't saved over it. They're kept, and come back the next time "
                       "Tavelko starts as “Plan (kept changes)”."));
    ASSERT_EQ(autosavedFiles().size(), 1);

    // Two launches in a row: the first only reopens and quits, which shows that the name outlasts
    // more than one start, and the second saves the document.
    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        TextController nextLaunch;
        nextLaunch.reopenAutosavedDocuments();
        ASSERT_EQ(nextLaunch.documents().size(), 1);
        auto *restored = static_cast<TextDocument *>(nextLaunch.documents().first());
        EXPECT_EQ(restored->displayName(), QStringLiteral("Plan (kept changes)"));
        EXPECT_TRUE(restored->fileUrl().isEmpty());
        EXPECT_TRUE(restored->isDocumentEdited());
        EXPECT_EQ(restored->text, "kept");
        if (launch == 0) {
            // An untitled document quits without a word, and keeps its name.
            nextLaunch.prepareForQuit();
            EXPECT_EQ(m_fake.fakeAlerts.shown.size(), 1);
            // Leaves the autosaved file and the kept name in place for the second launch.
            continue;
        }
        // Saved, it is a document like any other, and nothing keeps the name any more.
        m_controller.savePanelAnswers = {url("Mine.txtdoc")};
        // The panel's answer was put into m_controller and not into nextLaunch, whose own list is
        // empty, so the save has to ask the first controller.
        restored->saveDocumentAs();
        m_fake.settle();
        EXPECT_EQ(readFile(path("Mine.txtdoc")), "kept");
        EXPECT_TRUE(autosavedFiles().isEmpty());
        // Once the document has a file, its entry must leave the defaults along with the autosaved
        // copy.
        EXPECT_FALSE(m_fake.memoryDefaults.contains(Document::keptNamesKey));
    }
    // Through both launches and the save, the other program's version was left as it was.
    EXPECT_EQ(readFile(path("Plan.txtdoc")), theirs);
}
