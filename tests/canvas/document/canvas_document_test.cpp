#include "canvas/document/canvas_document.h"
#include "canvas/document/canvas_document_controller.h"
#include "canvas/document/dorel_format.h"
#include "canvas/document/dorel_reader.h"
#include "canvas/document/dorel_writer.h"
#include "canvas/document/fake_view_state.h"
#include "canvas/document/stale_folders.h"
#include "canvas/model/canvas_meta.h"
#include "canvas/model/canvas_store.h"
#include "file_modes.h"
#include "history/clip_item.h"
#include "history/history_store.h"
#include "history/picture_fixtures.h"
#include "platform/fake/fake_disk_space.h"
#include "platform/fake/fake_platform.h"
#include "platform/fake/fake_process_table.h"
#include "platform/file_utils.h"
#include "platform/paths.h"
#include "platform/undo_manager.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <zip.h>

using TestSupport::readFile;
using TestSupport::writeFile;

namespace {

class TestController : public CanvasDocumentController
{
public:
    QList<QUrl> savePanelAnswers;
    QUrl runSavePanel(Document *) override
    {
        return savePanelAnswers.isEmpty() ? QUrl() : savePanelAnswers.takeFirst();
    }

protected:
    std::unique_ptr<CanvasViewState> makeViewState() override { return std::make_unique<FakeViewState>(); }
};

// Makes the folder's entries impossible to add or remove: for root through the immutable
// attribute, for anyone else by taking away the write permission. Undone with `frozen` false.
bool freezeFolder(const QString &path, bool frozen)
{
    if (::geteuid() != 0) {
        const QFile::Permissions owner = QFile::ReadOwner | QFile::ExeOwner;
        return QFile::setPermissions(path, frozen ? owner : owner | QFile::WriteOwner);
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = frozen ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0)
        ::close(fd);
    return done;
}

CanvasItem picture(const QString &name)
{
    CanvasItem item;
    item.id = QUuid::createUuid();
    item.imageName = name;
    item.width = 120;
    item.height = 80;
    return item;
}

class CanvasDocumentTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QUrl url(const QString &name) const { return QUrl::fromLocalFile(path(name)); }
    CanvasDocument *newDocument()
    {
        return static_cast<CanvasDocument *>(m_controller.openUntitledDocumentAndDisplay());
    }
    CanvasDocument *open(const QString &name, DocumentError *error = nullptr)
    {
        return static_cast<CanvasDocument *>(m_controller.openDocument(url(name), error));
    }
    static FakeViewState &viewState(CanvasDocument *document)
    {
        return *static_cast<FakeViewState *>(document->viewState());
    }
    static QString folderFile(CanvasDocument *document, const QString &name)
    {
        return document->store().folder() + QLatin1Char('/') + name;
    }
    // A document with one picture, saved to name and left open.
    CanvasDocument *savedWithPicture(const QString &name, const QByteArray &bytes = QByteArray(3000, 'p'))
    {
        CanvasDocument *document = newDocument();
        EXPECT_TRUE(writeFile(folderFile(document, "pic.png"), bytes));
        document->store().setItems({picture("pic.png")});
        m_controller.savePanelAnswers = {url(name)};
        EXPECT_FALSE(save(document));
        return document;
    }
    DocumentError save(CanvasDocument *document)
    {
        DocumentError result = DocumentError::of(DocumentErrorKind::None);
        bool done = false;
        document->saveDocument([&](const DocumentError &error) {
            result = error;
            done = true;
        });
        m_fake.settle();
        EXPECT_TRUE(done);
        return result;
    }
    QStringList membersOf(const QString &name)
    {
        DorelReader reader(path(name));
        EXPECT_FALSE(reader.open());
        QTemporaryDir out;
        QStringList skipped;
        EXPECT_FALSE(reader.extractTo(out.path(), &skipped));
        QStringList names = QDir(out.path()).entryList(QDir::Files);
        names.sort();
        return names;
    }
    QByteArray memberOf(const QString &name, const QString &member)
    {
        DorelReader reader(path(name));
        EXPECT_FALSE(reader.open());
        QTemporaryDir out;
        QStringList skipped;
        EXPECT_FALSE(reader.extractTo(out.path(), &skipped));
        return readFile(QDir(out.path()).filePath(member));
    }

    // One entry that decodes and one that does not.
    void writeWithUndecodableItem(const QString &name)
    {
        const QByteArray canvas = "[{\"x\":1},{\"id\":\""
            + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8()
            + "\",\"text\":\"kept\",\"x\":0,\"y\":0,\"width\":50,\"height\":50}]";
        ASSERT_FALSE(DorelWriter::write(path(name), {{"canvas.json", canvas, {}}}));
    }

    TestSupport::ScratchDataHome m_home;
    FakePlatform m_fake;
    QTemporaryDir m_dir;
    TestController m_controller;
};

} // namespace

TEST_F(CanvasDocumentTest, ASaveRightAfterAChangeWritesThePreviewPicture)
{
    CanvasDocument *document = newDocument();
    CanvasItem note;
    note.id = QUuid::createUuid();
    note.text = QStringLiteral("Saved at once");
    note.color = QStringLiteral("sky");
    note.width = 320;
    note.height = 160;
    document->store().setItems({note});
    // No time passes: the preview's own delayed rendering has not run.
    ASSERT_FALSE(QFileInfo::exists(folderFile(document, "preview.png")));
    m_controller.savePanelAnswers = {url("AtOnce.dorel")};
    EXPECT_FALSE(save(document));
    const QImage preview = QImage::fromData(memberOf("AtOnce.dorel", "preview.png"), "PNG");
    ASSERT_FALSE(preview.isNull());
    EXPECT_EQ(std::max(preview.width(), preview.height()), 640);
}

TEST_F(CanvasDocumentTest, SaveCloseAndReopenRoundTripsACanvasWithPictures)
{
    CanvasDocument *document = newDocument();
    const QString folder = document->store().folder();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/canvas-%1-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")
                                       .arg(QCoreApplication::applicationPid()))
                    .match(folder)
                    .hasMatch());
    EXPECT_EQ(viewState(document).store, &document->store());
    EXPECT_EQ(document->undoManager()->levelsOfUndo(), CanvasDocument::levelsOfUndo);

    const QByteArray png = QByteArray("\x89PNG") + QByteArray(5000, 'a');
    const QByteArray jpegUnderPngName = QByteArray("\xff\xd8\xff") + QByteArray(4000, 'b');
    ASSERT_TRUE(writeFile(folderFile(document, "one.png"), png));
    ASSERT_TRUE(writeFile(folderFile(document, "two.png"), jpegUnderPngName));
    ASSERT_TRUE(writeFile(folderFile(document, "unused.png"), "never packed"));
    ASSERT_TRUE(writeFile(folderFile(document, "preview.png"), "preview bytes"));
    const QList<CanvasItem> items = {picture("one.png"), picture("two.png")};
    document->store().setItems(items);
    document->store().meta.zoom = 2;
    document->store().saveMeta();

    m_controller.savePanelAnswers = {url("Board.dorel")};
    EXPECT_FALSE(save(document));
    EXPECT_EQ(document->displayName(), QStringLiteral("Board"));
    EXPECT_EQ(membersOf("Board.dorel"),
        QStringList({"board.json", "canvas.json", "one.png", "preview.png", "two.png"}));
    EXPECT_EQ(document->lastSaveBytes(), QFileInfo(path("Board.dorel")).size());

    document->close();
    EXPECT_FALSE(QFileInfo::exists(folder));

    CanvasDocument *reopened = open("Board.dorel");
    ASSERT_TRUE(reopened);
    EXPECT_NE(reopened->store().folder(), folder);
    EXPECT_EQ(reopened->store().items(), items);
    EXPECT_EQ(readFile(folderFile(reopened, "one.png")), png);
    EXPECT_EQ(readFile(folderFile(reopened, "two.png")), jpegUnderPngName);
    EXPECT_EQ(readFile(folderFile(reopened, "preview.png")), "preview bytes");
    EXPECT_FALSE(QFileInfo::exists(folderFile(reopened, "unused.png")));
    EXPECT_FALSE(reopened->isIncomplete());
    EXPECT_FALSE(reopened->isDocumentEdited());
    FakeViewState &view = viewState(reopened);
    EXPECT_FALSE(view.showing);
    ASSERT_TRUE(view.applied);
    EXPECT_EQ(view.applied->zoom, 2);
}

// Opening from the menu, a drop or another start reads the file on a worker: the main thread
// only puts the unpacked folder in place. A file asked for twice meanwhile opens once.
TEST_F(CanvasDocumentTest, FilesOpenWithTheirReadOnAWorker)
{
    CanvasDocument *saved = savedWithPicture("Worker.dorel");
    saved->close();
    writeWithUndecodableItem("Broken.dorel");
    ASSERT_FALSE(DorelWriter::write(path("Object.dorel"), {{"canvas.json", "{}", {}}}));
    m_fake.settle();

    QList<Document *> opened;
    QList<DocumentErrorKind> failures;
    const auto record = [&](Document *document, const DocumentError &error) {
        if (document)
            opened.append(document);
        else
            failures.append(error.kind);
    };
    m_controller.openDocumentInBackground(url("Worker.dorel"), record);
    m_controller.openDocumentInBackground(url("Worker.dorel"), record);
    m_controller.openDocumentInBackground(url("Object.dorel"), record, false);
    m_controller.openDocumentInBackground(url("Absent.dorel"), record, false);
    EXPECT_EQ(failures, QList<DocumentErrorKind> {DocumentErrorKind::NoSuchFile});
    EXPECT_TRUE(m_controller.documents().isEmpty());
    // Nothing was unpacked on the main thread: the worker fills the staging folder.
    const auto staging
        = [] { return QDir(CanvasDocument::workingRoot()).entryList({QStringLiteral("*-new")}, QDir::Dirs); };
    EXPECT_TRUE(staging().isEmpty());
    ASSERT_EQ(m_fake.fakeDispatcher.runGlobal(), 2);
    EXPECT_EQ(staging().size(), 1);
    EXPECT_TRUE(m_controller.documents().isEmpty());
    m_fake.fakeMainQueue.runPending();

    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], opened[1]);
    EXPECT_EQ(
        failures, (QList<DocumentErrorKind> {DocumentErrorKind::NoSuchFile, DocumentErrorKind::CorruptFile}));
    ASSERT_EQ(m_controller.documents(), QList<Document *> {opened[0]});
    auto *document = static_cast<CanvasDocument *>(opened[0]);
    EXPECT_EQ(document->fileUrl(), url("Worker.dorel"));
    EXPECT_EQ(document->store().items().size(), 1);
    EXPECT_EQ(readFile(folderFile(document, "pic.png")), QByteArray(3000, 'p'));
    EXPECT_EQ(viewState(document).store, &document->store());

    m_controller.openDocumentInBackground(url("Broken.dorel"), record);
    m_fake.settle();
    ASSERT_EQ(m_controller.documents().size(), 2);
    EXPECT_TRUE(static_cast<CanvasDocument *>(opened.last())->isIncomplete());
    EXPECT_TRUE(staging().isEmpty());
}

TEST_F(CanvasDocumentTest, AnEmptyCanvasWritesOnlyItsList)
{
    CanvasDocument *document = newDocument();
    m_controller.savePanelAnswers = {url("Empty.dorel")};
    EXPECT_FALSE(save(document));
    EXPECT_EQ(membersOf("Empty.dorel"), QStringList({"canvas.json"}));
    document->close();
    CanvasDocument *reopened = open("Empty.dorel");
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->store().items().isEmpty());
}

TEST_F(CanvasDocumentTest, UnreadableFilesAreRefusedWithTheirErrorKind)
{
    ASSERT_FALSE(DorelWriter::write(path("Object.dorel"), {{"canvas.json", "{}", {}}}));
    ASSERT_TRUE(writeFile(path("Picture.dorel"), QByteArray("\x89PNG\r\n\x1a\n", 8)));
    const struct
    {
        const char *name;
        DocumentErrorKind kind;
    } cases[] = {
        {"Object.dorel", DocumentErrorKind::CorruptFile},
        {"Picture.dorel", DocumentErrorKind::CorruptFile},
        {"Absent.dorel", DocumentErrorKind::NoSuchFile},
    };
    const QStringList before
        = QDir(CanvasDocument::workingRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const auto &c : cases) {
        DocumentError error;
        EXPECT_EQ(open(QString::fromUtf8(c.name), &error), nullptr) << c.name;
        EXPECT_EQ(error.kind, c.kind) << c.name;
    }
    // No working folder of a refused file stays behind.
    EXPECT_EQ(QDir(CanvasDocument::workingRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), before);
    EXPECT_TRUE(m_controller.documents().isEmpty());
}

// An open needs room for what it unpacks and a margin in proportion, not a fixed half
// gigabyte: a small canvas opens on a nearly full disk, and one without room says so.
TEST_F(CanvasDocumentTest, ACanvasOpensWhereItsMembersFitAndSaysWhenSpaceIsShort)
{
    FakeDiskSpace disk;
    constexpr qint64 MiB = 1024 * 1024;
    savedWithPicture("Plan.dorel", QByteArray(5 * MiB, 'p'))->close();
    const QStringList before
        = QDir(CanvasDocument::workingRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);

    disk.available = 100 * MiB;
    CanvasDocument *opened = open("Plan.dorel");
    ASSERT_TRUE(opened);
    EXPECT_EQ(readFile(folderFile(opened, "pic.png")).size(), 5 * MiB);
    opened->close();
    EXPECT_TRUE(m_fake.fakeAlerts.shown.isEmpty());

    disk.available = 5 * MiB;
    DocumentError error;
    EXPECT_EQ(open("Plan.dorel", &error), nullptr);
    EXPECT_EQ(error.kind, DocumentErrorKind::OutOfSpace);
    ASSERT_EQ(m_fake.fakeAlerts.shown.size(), 1);
    const AlertRequest &alert = m_fake.fakeAlerts.shown.first();
    EXPECT_EQ(alert.messageText, QStringLiteral("There isn't enough disk space to open \u201CPlan\u201D."));
    // The room it needs: the 5.2 MB it unpacks and a tenth more.
    EXPECT_TRUE(alert.informativeText.startsWith(
        QStringLiteral("Opening it needs 5.8 MB of free space, and 5.2 MB is free.")))
        << qPrintable(alert.informativeText);
    EXPECT_EQ(QDir(CanvasDocument::workingRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), before);
    EXPECT_TRUE(m_controller.documents().isEmpty());
}

TEST_F(CanvasDocumentTest, IncompleteCanvasesAreNotSavedOverTheirFile)
{
    writeWithUndecodableItem("Broken.dorel");
    // A member the reader leaves out is lost the same way.
    ASSERT_FALSE(
        DorelWriter::write(path("Skipped.dorel"), {{"canvas.json", "[]", {}}, {"preview.png", "p", {}}}));
    {
        QByteArray bytes = readFile(path("Skipped.dorel"));
        // A name that would climb out of a folder cannot be carried over.
        bytes.replace("preview.png", "../view.png");
        ASSERT_TRUE(writeFile(path("Skipped.dorel"), bytes));
    }

    for (const QString name : {"Broken", "Skipped"}) {
        CanvasDocument *document = open(name + ".dorel");
        ASSERT_TRUE(document) << qPrintable(name);
        EXPECT_TRUE(document->isIncomplete());
        const QByteArray original = readFile(path(name + ".dorel"));
        document->updateChangeCount(ChangeKind::Done);

        m_fake.fakeAlerts.shown.clear();
        const DocumentError refused = save(document);
        EXPECT_EQ(refused.kind, DocumentErrorKind::NoPermission);
        ASSERT_EQ(m_fake.fakeAlerts.shown.size(), 1);
        EXPECT_EQ(m_fake.fakeAlerts.shown[0].messageText,
            QStringLiteral("This canvas isn't saved over the original"));
        EXPECT_EQ(m_fake.fakeAlerts.shown[0].informativeText,
            QStringLiteral("Part of the file couldn't be read, so saving here could lose it. Use File \u203A "
                           "Duplicate to keep a copy with your changes."));
        // Autosave in place is refused the same way.
        m_fake.advance(Document::autosavingDelay);
        m_fake.settle();
        EXPECT_EQ(readFile(path(name + ".dorel")), original);

        m_controller.savePanelAnswers = {url(name + " 2.dorel")};
        DocumentError savedAs = DocumentError::of(DocumentErrorKind::WriteFailed);
        document->saveDocumentAs([&](const DocumentError &error) { savedAs = error; });
        m_fake.settle();
        EXPECT_FALSE(savedAs);
        EXPECT_TRUE(QFileInfo::exists(path(name + " 2.dorel")));
        EXPECT_TRUE(document->isIncomplete());
        document->updateChangeCount(ChangeKind::Done);
        EXPECT_EQ(save(document).kind, DocumentErrorKind::NoPermission);
    }
}

// A member of a later version ("notes.txt") is no damage: the canvas opens complete, saves in
// place, and every save writes the member back unchanged.
TEST_F(CanvasDocumentTest, MembersOfALaterVersionAreCarriedIntoEverySave)
{
    const QByteArray notes = "written by a later version";
    ASSERT_FALSE(DorelWriter::write(path("Later.dorel"),
        {{"canvas.json", "[]", {}}, {"notes.txt", notes, {}, true}, {"more/empty.txt", {}, {}, true}}));
    CanvasDocument *document = open("Later.dorel");
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->isIncomplete());
    for (int round = 0; round < 2; ++round) {
        document->updateChangeCount(ChangeKind::Done);
        ASSERT_FALSE(save(document)) << round;
        int code = 0;
        zip_t *archive = zip_open(QFile::encodeName(path("Later.dorel")).constData(), ZIP_RDONLY, &code);
        ASSERT_TRUE(archive);
        const zip_int64_t index = zip_name_locate(archive, "notes.txt", 0);
        ASSERT_GE(index, 0);
        zip_stat_t stat;
        ASSERT_EQ(zip_stat_index(archive, zip_uint64_t(index), 0, &stat), 0);
        QByteArray read(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(index), 0);
        ASSERT_EQ(zip_fread(file, read.data(), stat.size), zip_int64_t(stat.size));
        zip_fclose(file);
        EXPECT_EQ(read, notes);
        EXPECT_GE(zip_name_locate(archive, "more/empty.txt", 0), 0);
        zip_discard(archive);
    }
    // Nothing of it lands in the working folder under its own name.
    EXPECT_FALSE(QFile::exists(document->store().folder() + QStringLiteral("/notes.txt")));
}

namespace {

struct StoredMember
{
    QByteArray name;
    zip_uint16_t method = 0;
    zip_uint64_t size = 0;
    zip_uint64_t compressedSize = 0;
    zip_uint32_t crc = 0;
    bool operator==(const StoredMember &) const = default;
};

std::optional<StoredMember> storedMember(const QString &file, const char *name)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return std::nullopt;
    zip_stat_t stat;
    const bool found = zip_stat(archive, name, 0, &stat) == 0;
    zip_discard(archive);
    if (!found)
        return std::nullopt;
    return StoredMember {name, stat.comp_method, stat.size, stat.comp_size, stat.crc};
}

} // namespace

// A member of a later version keeps the compression it came with, and a picture too large to
// unpack is no damage: the canvas opens complete and every save copies it from the file as it is.
TEST_F(CanvasDocumentTest, CarriedMembersAreWrittenBackAsTheyWereStored)
{
    const QJsonArray list = {*toJson(picture("big.png"))};
    const QByteArray canvas = QJsonDocument(list).toJson();
    const QByteArray notes(100'000, 'n');
    const QByteArray raw(1000, 'r');
    {
        int code = 0;
        zip_t *archive = zip_open(QFile::encodeName(path("Later.dorel")).constData(), ZIP_CREATE, &code);
        ASSERT_TRUE(archive);
        const auto add = [archive](const char *name, const QByteArray &bytes, zip_int32_t method) {
            const zip_int64_t index = zip_file_add(
                archive, name, zip_source_buffer(archive, bytes.constData(), bytes.size(), 0), 0);
            zip_set_file_compression(archive, zip_uint64_t(index), method, 0);
        };
        add("canvas.json", canvas, ZIP_CM_DEFLATE);
        add("notes.txt", notes, ZIP_CM_DEFLATE);
        add("raw.bin", raw, ZIP_CM_STORE);
        ASSERT_TRUE(TestSupport::sparseFile(path("zeros"), DorelFormat::maxMemberBytes + 1));
        const zip_int64_t big = zip_file_add(archive, "big.png",
            zip_source_file(archive, QFile::encodeName(path("zeros")).constData(), 0, 0), 0);
        zip_set_file_compression(archive, zip_uint64_t(big), ZIP_CM_DEFLATE, 1);
        ASSERT_EQ(zip_close(archive), 0);
        QFile::remove(path("zeros"));
    }
    const auto original = [&](const char *name) { return storedMember(path("Later.dorel"), name); };
    const std::optional<StoredMember> notesBefore = original("notes.txt");
    const std::optional<StoredMember> rawBefore = original("raw.bin");
    const std::optional<StoredMember> bigBefore = original("big.png");
    ASSERT_TRUE(notesBefore && rawBefore && bigBefore);
    EXPECT_LT(bigBefore->compressedSize, 2'000'000u);

    CanvasDocument *document = open("Later.dorel");
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->isIncomplete());
    EXPECT_FALSE(QFile::exists(folderFile(document, "big.png")));
    EXPECT_EQ(document->store().missingAtOpen(), QSet<QString>({"big.png"}));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        document->updateChangeCount(ChangeKind::Done);
        ASSERT_FALSE(save(document));
        EXPECT_EQ(original("notes.txt"), notesBefore);
        EXPECT_EQ(original("raw.bin"), rawBefore);
        EXPECT_EQ(original("big.png"), bigBefore);
    }
    // A duplicate saves it too, though the file it was read from is gone.
    Document *copy = m_controller.duplicateDocument(document);
    ASSERT_TRUE(copy);
    m_controller.savePanelAnswers = {url("Copy.dorel")};
    DocumentError copySaved = DocumentError::of(DocumentErrorKind::WriteFailed);
    copy->saveDocumentAs([&](const DocumentError &error) { copySaved = error; });
    m_fake.settle();
    ASSERT_FALSE(copySaved);
    EXPECT_EQ(storedMember(path("Copy.dorel"), "big.png"), bigBefore);
    copy->close();
    // Saved elsewhere, the copy holds it too, and so does every later save there.
    m_controller.savePanelAnswers = {url("Moved.dorel")};
    DocumentError savedAs = DocumentError::of(DocumentErrorKind::WriteFailed);
    document->saveDocumentAs([&](const DocumentError &error) { savedAs = error; });
    m_fake.settle();
    ASSERT_FALSE(savedAs);
    ASSERT_TRUE(QFile::remove(path("Later.dorel")));
    document->updateChangeCount(ChangeKind::Done);
    ASSERT_FALSE(save(document));
    EXPECT_EQ(storedMember(path("Moved.dorel"), "big.png"), bigBefore);
    // Removed or replaced behind the document's back, the file it last wrote still gives them.
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced);
        ASSERT_TRUE(QFile::remove(path("Moved.dorel")));
        if (replaced) {
            ASSERT_TRUE(TestSupport::writeFile(path("Moved.dorel"), "not a package"));
        }
        document->updateChangeCount(ChangeKind::Done);
        // Another program's file there is written over on the user's word.
        m_fake.fakeAlerts.answer = 1;
        const DocumentError saved = save(document);
        if (replaced)
            EXPECT_EQ(saved, Document::changedElsewhereError());
        else
            ASSERT_FALSE(saved);
        EXPECT_EQ(storedMember(path("Moved.dorel"), "big.png"), bigBefore);
    }
}

// The writer adds "preview.png": a file at the member limit without one could never be saved
// again, so it opens marked incomplete.
TEST_F(CanvasDocumentTest, AFileASaveCouldNotHoldOpensIncomplete)
{
    for (const bool withPreview : {true, false}) {
        SCOPED_TRACE(withPreview);
        QJsonArray list;
        QList<DorelMember> members {
            {"canvas.json", {}, {}}, {withPreview ? "preview.png" : "board.json", "x", {}}};
        for (int i = 2; i < DorelFormat::maxMembers; ++i) {
            const QString name = QStringLiteral("p%1.png").arg(i);
            list.append(*toJson(picture(name)));
            members.append({name, "x", {}});
        }
        members[0].data = QJsonDocument(list).toJson(QJsonDocument::Compact);
        const QString name = withPreview ? QStringLiteral("Full") : QStringLiteral("Over");
        ASSERT_FALSE(DorelWriter::write(path(name + ".dorel"), members));
        CanvasDocument *document = open(name + ".dorel");
        ASSERT_TRUE(document);
        EXPECT_EQ(document->isIncomplete(), !withPreview);
        if (!withPreview) {
            // Save As and Duplicate, which the refusal points to, make a file all the same: the
            // preview the writer would add is left out, and the user is told.
            m_controller.savePanelAnswers = {url("Over copy.dorel")};
            DocumentError savedAs = DocumentError::of(DocumentErrorKind::WriteFailed);
            document->saveDocumentAs([&](const DocumentError &error) { savedAs = error; });
            m_fake.settle();
            EXPECT_FALSE(savedAs);
            EXPECT_FALSE(storedMember(path("Over copy.dorel"), "preview.png"));
            EXPECT_TRUE(storedMember(path("Over copy.dorel"), "p19999.png"));
            EXPECT_EQ(viewState(document).notices.value(0),
                QStringLiteral(
                    "1 part of the canvas was left out of the save: a file holds at most 20000 parts."));
            Document *copy = m_controller.duplicateDocument(document);
            ASSERT_TRUE(copy);
            copy->close();
        }
        document->close();
    }
}

TEST_F(CanvasDocumentTest, APictureThatVanishedSinceOpeningFailsTheSave)
{
    savedWithPicture("Pic.dorel")->close();
    CanvasDocument *document = open("Pic.dorel");
    ASSERT_TRUE(document);
    ASSERT_TRUE(QFile::remove(folderFile(document, "pic.png")));
    document->updateChangeCount(ChangeKind::Done);
    EXPECT_EQ(save(document).kind, DocumentErrorKind::WriteFailed);
    document->close();

    // Missing already when the file was opened: saving goes on.
    const QJsonArray list = {*toJson(picture("gone.png"))};
    ASSERT_FALSE(
        DorelWriter::write(path("Missing.dorel"), {{"canvas.json", QJsonDocument(list).toJson(), {}}}));
    CanvasDocument *reopened = open("Missing.dorel");
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->store().missingAtOpen(), QSet<QString>({"gone.png"}));
    reopened->updateChangeCount(ChangeKind::Done);
    EXPECT_FALSE(save(reopened));
}

TEST_F(CanvasDocumentTest, LargeDocumentsAutosaveAtMostEveryTwoMinutes)
{
    // A sparse picture makes a file just over the threshold without writing much.
    CanvasDocument *document = newDocument();
    ASSERT_TRUE(TestSupport::sparseFile(folderFile(document, "big.png"), CanvasDocument::largeDocumentBytes));
    document->store().setItems({picture("big.png")});
    m_controller.savePanelAnswers = {url("Large.dorel")};
    ASSERT_FALSE(save(document));
    ASSERT_GT(document->lastSaveBytes(), CanvasDocument::largeDocumentBytes);

    int autosaves = 0;
    const auto countWrites = [&](const DocumentError &error) {
        if (!error)
            ++autosaves;
    };
    document->updateChangeCount(ChangeKind::Done);
    document->autosave(true, countWrites);
    m_fake.settle();
    ASSERT_EQ(autosaves, 1);

    document->updateChangeCount(ChangeKind::Done);
    m_fake.advance(30);
    DocumentError throttled;
    document->autosave(true, [&](const DocumentError &error) { throttled = error; });
    EXPECT_EQ(throttled.kind, DocumentErrorKind::Cancelled);
    EXPECT_TRUE(document->isRetryQueued());
    m_fake.advance(10);
    document->autosave(true, {});
    // An explicit request is never held back.
    document->autosave(false, countWrites);
    m_fake.settle();
    EXPECT_EQ(autosaves, 2);

    // The one retry runs 90 s after the throttled request and autosaves the newest change;
    // the periodic request in between is held back again.
    document->updateChangeCount(ChangeKind::Done);
    m_fake.advance(89.5 - 10);
    EXPECT_TRUE(document->isRetryQueued());
    m_fake.advance(1);
    m_fake.settle();
    EXPECT_FALSE(document->isRetryQueued());
    EXPECT_FALSE(document->hasUnautosavedChanges());
}

TEST_F(CanvasDocumentTest, AFailedMoveDuringRevertKeepsTheWorkingFolder)
{
    CanvasDocument *document = savedWithPicture("Keep.dorel");
    const QString folder = document->store().folder();
    const QList<CanvasItem> items = document->store().items();
    // Something in the way of setting the old folder aside that cannot be cleared, even by
    // root: a folder holding a file, which no one may change.
    const QString aside = folder + "-old";
    ASSERT_TRUE(QDir().mkpath(aside));
    ASSERT_TRUE(writeFile(aside + "/stuck", "stuck"));
    if (!freezeFolder(aside, true))
        GTEST_SKIP() << "the file system cannot make a folder unchangeable";
    m_fake.fakeAlerts.answer = 0;
    document->updateChangeCount(ChangeKind::Done);
    document->revertDocumentToSaved();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo::exists(folder + "/pic.png"));
    EXPECT_FALSE(QFileInfo::exists(folder + "-new"));
    EXPECT_EQ(document->store().items(), items);
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(freezeFolder(aside, false));
}

TEST_F(CanvasDocumentTest, StoreCallbacksReachTheDocument)
{
    CanvasDocument *document = newDocument();
    document->store().onChange();
    EXPECT_TRUE(document->isDocumentEdited());

    const QUuid shown = QUuid::createUuid();
    viewState(document).zoomed = shown;
    document->store().onItemsGone({QUuid::createUuid()});
    EXPECT_EQ(viewState(document).zoomed, shown);
    document->store().onItemsGone({shown});
    EXPECT_FALSE(viewState(document).zoomed);

    int themes = 0;
    QObject::connect(document, &CanvasDocument::themeChanged, [&] { ++themes; });
    document->store().onThemeChange();
    EXPECT_EQ(themes, 1);
}

TEST_F(CanvasDocumentTest, ClosingAnUnsavedCanvasRemovesItsWorkingFolder)
{
    CanvasDocument *document = newDocument();
    const QString folder = document->store().folder();
    ASSERT_TRUE(QFileInfo(folder).isDir());
    document->performClose();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(CanvasDocumentTest, CloseWaitsForTheWriteBeforeRemovingTheFolder)
{
    CanvasDocument *document = savedWithPicture("Busy.dorel", QByteArray(2000, 'a'));
    ASSERT_TRUE(writeFile(folderFile(document, "second.png"), QByteArray(1000, 'b')));
    document->store().setItems({picture("pic.png"), picture("second.png")});
    document->saveDocument();
    // The write is still queued when the window closes.
    ASSERT_EQ(m_fake.fakeDispatcher.queue(QStringLiteral("tavelko.document.write")).pendingCount(), 1);
    const QString folder = document->store().folder();
    document->close();
    EXPECT_FALSE(QFileInfo::exists(folder));
    m_fake.settle();
    CanvasDocument *reopened = open("Busy.dorel");
    ASSERT_TRUE(reopened);
    EXPECT_EQ(readFile(folderFile(reopened, "second.png")), QByteArray(1000, 'b'));
}

TEST_F(CanvasDocumentTest, ClosingRightAfterAChangeKeepsItInTheFile)
{
    CanvasDocument *document = savedWithPicture("Quick.dorel");
    CanvasStore &store = document->store();
    store.select(store.items().first().id);
    // One save handed to the writer and still behind, then a change just before closing.
    store.moveSelection(10, 0);
    m_fake.advance(CanvasStore::writeDelay);
    ASSERT_EQ(static_cast<FakeSerialQueue &>(CanvasStore::saveQueue()).pendingCount(), 1);
    store.moveSelection(5, 0);
    ASSERT_TRUE(document->isDocumentEdited());
    const QList<CanvasItem> items = store.items();
    bool closed = false;
    document->performClose([&](bool done) { closed = done; });
    m_fake.settle();
    ASSERT_TRUE(closed);
    CanvasDocument *reopened = open("Quick.dorel");
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->store().items(), items);
}

TEST_F(CanvasDocumentTest, RevertingWaitsForTheSaveOnItsWay)
{
    CanvasDocument *document = savedWithPicture("Back.dorel");
    const QList<CanvasItem> saved = document->store().items();
    CanvasStore &store = document->store();
    store.select(saved.first().id);
    store.moveSelection(10, 0);
    m_fake.advance(CanvasStore::writeDelay);
    m_fake.fakeAlerts.answer = 0;
    document->revertDocumentToSaved();
    m_fake.settle();
    EXPECT_EQ(document->store().items(), saved);
    // The working folder holds what was read back, not the save from before the revert.
    const QJsonArray onDisk = QJsonDocument::fromJson(readFile(folderFile(document, "canvas.json"))).array();
    ASSERT_EQ(onDisk.size(), 1);
    EXPECT_EQ(canvasItemFromJson(onDisk.first()), saved.first());
}

TEST_F(CanvasDocumentTest, PackageDataIsTheFileASaveWouldWrite)
{
    CanvasDocument *document = savedWithPicture("Shared.dorel");
    DocumentError error = DocumentError::of(DocumentErrorKind::WriteFailed);
    // The shared temporary folder is never used: other users could read the canvas there.
    const QByteArray shared = qgetenv("TMPDIR");
    ASSERT_TRUE(writeFile(path("shared-temporary"), "a file, so nothing can be written beneath it"));
    qputenv("TMPDIR", path("shared-temporary").toUtf8());
    const QByteArray data = document->packageData(&error);
    qputenv("TMPDIR", shared);
    EXPECT_FALSE(error);
    ASSERT_TRUE(writeFile(path("Copy.dorel"), data));
    EXPECT_EQ(document->lastSaveBytes(), data.size());
    // A save writes the missing preview first.
    EXPECT_EQ(membersOf("Copy.dorel"), QStringList({"canvas.json", "pic.png", "preview.png"}));
}

TEST_F(CanvasDocumentTest, QuittingKeepsTheChangesOfAnIncompleteCanvasAside)
{
    writeWithUndecodableItem("Broken.dorel");
    const QByteArray original = readFile(path("Broken.dorel"));
    CanvasDocument *document = open("Broken.dorel");
    ASSERT_TRUE(document);
    QList<CanvasItem> items = document->store().items();
    CanvasItem note;
    note.id = QUuid::createUuid();
    note.text = QStringLiteral("added");
    note.width = note.height = 40;
    items.append(note);
    document->store().setItems(items);
    document->updateChangeCount(ChangeKind::Done);

    m_controller.prepareForQuit();
    EXPECT_EQ(readFile(path("Broken.dorel")), original);
    // The user hears where the changes went, and under which name they come back.
    ASSERT_EQ(m_fake.fakeAlerts.shown.size(), 1);
    EXPECT_EQ(m_fake.fakeAlerts.shown[0].messageText, QStringLiteral("“Broken” couldn't be saved."));
    EXPECT_EQ(m_fake.fakeAlerts.shown[0].informativeText,
        QStringLiteral("Its changes are kept, and come back the next time Tavelko starts as “Broken (kept "
                       "changes)”."));
    TestController nextLaunch;
    nextLaunch.reopenAutosavedDocuments();
    ASSERT_EQ(nextLaunch.documents().size(), 1);
    auto *restored = static_cast<CanvasDocument *>(nextLaunch.documents().first());
    EXPECT_EQ(restored->store().items(), items);
    EXPECT_TRUE(restored->fileUrl().isEmpty());
    EXPECT_EQ(restored->displayName(), QStringLiteral("Broken (kept changes)"));
}

// Autosaved canvases that do not read at launch stay where they are, and the user hears of
// them once, in one alert; with room again they come back.
TEST_F(CanvasDocumentTest, AutosavedCanvasesThatCannotBeReopenedStayAndAreToldOnce)
{
    FakeDiskSpace disk;
    for (const char *text : {"first", "second"}) {
        CanvasDocument *document = newDocument();
        CanvasItem note;
        note.id = QUuid::createUuid();
        note.text = QString::fromLatin1(text);
        note.width = note.height = 40;
        document->store().setItems({note});
        document->updateChangeCount(ChangeKind::Done);
    }
    m_controller.prepareForQuit();
    const auto autosaved
        = [] { return QDir(Document::autosaveFolder()).entryList({QStringLiteral("*.dorel")}, QDir::Files); };
    ASSERT_EQ(autosaved().size(), 2);

    disk.available = 100;
    for (int launch = 0; launch < 2; ++launch) {
        TestController nextLaunch;
        nextLaunch.reopenAutosavedDocuments();
        EXPECT_TRUE(nextLaunch.documents().isEmpty());
        EXPECT_EQ(autosaved().size(), 2);
        // Told at the first launch only.
        ASSERT_EQ(m_fake.fakeAlerts.shown.size(), 1);
    }
    const AlertRequest &alert = m_fake.fakeAlerts.shown.first();
    EXPECT_EQ(alert.messageText, QStringLiteral("2 autosaved canvases couldn't be reopened"));
    EXPECT_EQ(alert.informativeText,
        QStringLiteral(
            "There isn't enough disk space to open them. They stay in \u201C%1\u201D, and the next "
            "start tries again.")
            .arg(Document::autosaveFolder()));

    disk.available = FakeDiskSpace::plenty;
    TestController withRoom;
    withRoom.reopenAutosavedDocuments();
    EXPECT_EQ(withRoom.documents().size(), 2);
    EXPECT_EQ(m_fake.fakeAlerts.shown.size(), 1);
    EXPECT_FALSE(m_fake.memoryDefaults.contains(DocumentController::unopenedAutosavesKey));
}

TEST_F(CanvasDocumentTest, HistoryEntriesLandInViewWithTheirSource)
{
    TestSupport::ScratchDataHome home;
    HistoryStore history;
    CanvasDocument *document = newDocument();
    const QString textFile = path(QStringLiteral("notes.txt"));
    ASSERT_TRUE(writeFile(textFile, "words"));
    ClipItem text;
    text.id = QUuid::createUuid();
    text.text = QStringLiteral("hello");
    ClipItem files;
    files.id = QUuid::createUuid();
    files.kind = ClipKind::File;
    files.text = textFile;

    document->addClip(text, history);
    document->addClip(files, history);
    m_fake.settle();
    const QList<CanvasItem> &items = document->store().items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].rect().center(), QPointF(1200, 100));
    EXPECT_TRUE(document->store().hasClip(text.id));
    EXPECT_TRUE(document->store().hasClip(files.id));
    EXPECT_EQ(items[1].text, QStringLiteral("notes.txt"));
    // A file entry without pictures lands as its name, without a notice.
    EXPECT_TRUE(viewState(document).notices.isEmpty());
}

namespace {

// A file with a picture too large to unpack, which every save copies from the file read.
void writeWithHeldPicture(const QString &file, const QString &scratch)
{
    const QJsonArray list = {*toJson(picture("big.png"))};
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_TRUE(archive);
    const QByteArray canvas = QJsonDocument(list).toJson();
    zip_file_add(archive, "canvas.json", zip_source_buffer(archive, canvas.constData(), canvas.size(), 0), 0);
    ASSERT_TRUE(TestSupport::sparseFile(scratch, DorelFormat::maxMemberBytes + 1));
    const zip_int64_t big = zip_file_add(
        archive, "big.png", zip_source_file(archive, QFile::encodeName(scratch).constData(), 0, 0), 0);
    zip_set_file_compression(archive, zip_uint64_t(big), ZIP_CM_DEFLATE, 1);
    ASSERT_EQ(zip_close(archive), 0);
    QFile::remove(scratch);
}

enum class Swap { RenamedOver, Removed, RewrittenInPlace };

} // namespace

// The picture too large to unpack is copied from the very file the open read, whatever is done
// at its path while the worker reads it or afterwards. A file rewritten in place no longer holds
// it: the save leaves it out with a notice instead of taking the other file's member or failing.
TEST_F(CanvasDocumentTest, HeldMembersComeFromTheFileReadWhateverHappensAtItsPath)
{
    writeWithHeldPicture(path("Original.dorel"), path("zeros"));
    const QByteArray original = readFile(path("Original.dorel"));
    const std::optional<StoredMember> bigBefore = storedMember(path("Original.dorel"), "big.png");
    ASSERT_TRUE(bigBefore);
    // Another canvas of the same member name, with other bytes.
    ASSERT_FALSE(DorelWriter::write(
        path("Other.dorel"), {{"canvas.json", "[]", {}}, {"big.png", QByteArray(5000, 'o'), {}}}));
    const QByteArray other = readFile(path("Other.dorel"));

    const struct
    {
        Swap swap;
        bool duringOpen;
    } cases[] = {
        {Swap::RenamedOver, true},
        {Swap::Removed, true},
        {Swap::RewrittenInPlace, true},
        {Swap::RenamedOver, false},
        {Swap::Removed, false},
        {Swap::RewrittenInPlace, false},
    };
    int round = 0;
    for (const auto &test : cases) {
        SCOPED_TRACE(QStringLiteral("swap %1, during the open %2")
                         .arg(int(test.swap))
                         .arg(test.duringOpen)
                         .toStdString());
        const QString name = QStringLiteral("Doc%1.dorel").arg(++round);
        ASSERT_TRUE(writeFile(path(name), original));
        const auto swap = [&] {
            switch (test.swap) {
            case Swap::RenamedOver:
                ASSERT_TRUE(writeFile(path("incoming"), other));
                ASSERT_EQ(std::rename(QFile::encodeName(path("incoming")).constData(),
                              QFile::encodeName(path(name)).constData()),
                    0);
                break;
            case Swap::Removed:
                ASSERT_TRUE(QFile::remove(path(name)));
                break;
            case Swap::RewrittenInPlace: {
                QFile file(path(name));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                ASSERT_EQ(file.write(other), other.size());
                break;
            }
            }
        };
        Document *opened = nullptr;
        m_controller.openDocumentInBackground(
            url(name), [&](Document *document, const DocumentError &) { opened = document; });
        // The worker has read the file; the main thread has not yet put it in place.
        ASSERT_EQ(m_fake.fakeDispatcher.runGlobal(), 1);
        if (test.duringOpen)
            swap();
        m_fake.fakeMainQueue.runPending();
        auto *document = static_cast<CanvasDocument *>(opened);
        ASSERT_TRUE(document);
        EXPECT_FALSE(document->isIncomplete());
        if (!test.duringOpen)
            swap();

        viewState(document).notices.clear();
        document->updateChangeCount(ChangeKind::Done);
        // Another program's file at the path is written over only on the user's word.
        m_fake.fakeAlerts.shown.clear();
        m_fake.fakeAlerts.answer = 1;
        const DocumentError saved = save(document);
        if (test.swap == Swap::Removed) {
            ASSERT_FALSE(saved);
            EXPECT_TRUE(m_fake.fakeAlerts.shown.isEmpty());
        } else {
            EXPECT_EQ(saved, Document::changedElsewhereError());
            ASSERT_EQ(m_fake.fakeAlerts.shown.size(), 1);
            EXPECT_EQ(m_fake.fakeAlerts.shown[0].buttons[1], QStringLiteral("Save Anyway"));
        }
        if (test.swap == Swap::RewrittenInPlace) {
            EXPECT_FALSE(storedMember(path(name), "big.png"));
            ASSERT_EQ(viewState(document).notices.size(), 1);
            EXPECT_EQ(viewState(document).notices[0],
                QStringLiteral(
                    "1 part of the original file was left out of the save: it changed or went away "
                    "since the canvas was opened."));
        } else {
            EXPECT_EQ(storedMember(path(name), "big.png"), bigBefore);
            EXPECT_TRUE(viewState(document).notices.isEmpty());
        }
        // Later saves go on from the file just written, without a second notice.
        viewState(document).notices.clear();
        document->updateChangeCount(ChangeKind::Done);
        ASSERT_FALSE(save(document));
        EXPECT_TRUE(viewState(document).notices.isEmpty());
        document->close();
    }
}

// When no save can write a canvas's edits, neither quitting nor closing removes its working
// folder: the user is told, the start-up sweep leaves it, and the next start offers it back as
// an autosaved canvas.
TEST_F(CanvasDocumentTest, EditsNoSaveCouldWriteComeBackAtTheNextStart)
{
    const struct
    {
        bool titled;
        bool quit;
    } cases[] = {{false, true}, {true, true}, {false, false}};
    for (const auto &test : cases) {
        SCOPED_TRACE(QStringLiteral("titled %1, quit %2").arg(test.titled).arg(test.quit).toStdString());
        CanvasDocument *document = test.titled ? savedWithPicture("Titled.dorel") : newDocument();
        CanvasItem note;
        note.id = QUuid::createUuid();
        note.text = QStringLiteral("only here");
        note.width = note.height = 40;
        QList<CanvasItem> items = document->store().items();
        items.append(note);
        document->store().setItems(items);
        document->updateChangeCount(ChangeKind::Done);
        // Nothing can be written: the file's folder is gone, and a file stands where the
        // autosave folder belongs.
        if (test.titled)
            document->setFileUrl(url("gone/Titled.dorel"));
        const QString blocked = Document::autosaveFolder();
        FileUtils::removeEntry(blocked);
        ASSERT_TRUE(writeFile(blocked, "in the way"));
        const QString folder = document->store().folder();

        m_fake.fakeAlerts.shown.clear();
        if (test.quit) {
            m_controller.prepareForQuit();
        } else {
            document->autosave(false, {});
            m_fake.settle();
            EXPECT_TRUE(document->hasUnwrittenEdits());
            document->close();
        }
        m_fake.settle();
        EXPECT_TRUE(m_controller.documents().isEmpty());
        ASSERT_EQ(m_fake.fakeAlerts.shown.size(), 1);
        EXPECT_EQ(m_fake.fakeAlerts.shown[0].messageText,
            QStringLiteral("“%1” couldn't be saved.").arg(test.titled ? "Titled" : "Untitled"));
        // A canvas with a file comes back untitled, named after it.
        const QString name
            = test.titled ? QStringLiteral("Titled (kept changes)") : QStringLiteral("Untitled");
        EXPECT_EQ(m_fake.fakeAlerts.shown[0].informativeText,
            test.titled
                ? QStringLiteral("Its changes are kept, and the canvas comes back the next time Tavelko "
                                 "starts as “Titled (kept changes)”.")
                : QStringLiteral("Its changes are kept, and the canvas comes back the next time Tavelko "
                                 "starts."));
        const auto kept = [] {
            return QDir(CanvasDocument::workingRoot())
                .entryList({CanvasDocument::keptPrefix + "*"}, QDir::Dirs);
        };
        ASSERT_EQ(kept().size(), 1);
        EXPECT_FALSE(QFileInfo::exists(folder));

        // The next start: the sweep of earlier runs' folders, then the reopening.
        ASSERT_TRUE(QFile::remove(blocked));
        FakeProcessTable noProcesses;
        StaleFolders::remove(Paths::userTemporary(), CanvasDocument::workingRoot(), 1, noProcesses);
        TestController nextLaunch;
        nextLaunch.reopenAutosavedDocuments();
        ASSERT_EQ(nextLaunch.documents().size(), 1);
        auto *restored = static_cast<CanvasDocument *>(nextLaunch.documents().first());
        EXPECT_EQ(restored->store().items(), items);
        EXPECT_TRUE(restored->fileUrl().isEmpty());
        EXPECT_TRUE(restored->isDocumentEdited());
        EXPECT_EQ(restored->displayName(), name);
        if (test.titled) {
            EXPECT_EQ(readFile(folderFile(restored, "pic.png")), QByteArray(3000, 'p'));
        }
        // Autosaved like any untitled canvas, and offered once only.
        m_fake.advance(Document::autosavingDelay);
        m_fake.settle();
        EXPECT_EQ(QDir(Document::autosaveFolder()).entryList(QDir::Files).size(), 1);
        EXPECT_TRUE(kept().isEmpty());
        restored->close();
        FileUtils::removeEntry(Document::autosaveFolder());
    }
}

// A link planted where a working folder or the folder set aside during a revert belongs is
// removed as a link: what it points to stays whole.
TEST_F(CanvasDocumentTest, LinksPlantedAtWorkingFoldersAreNeverFollowed)
{
    const QString target = path("target");
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(writeFile(target + "/precious.txt", "keep me"));

    CanvasDocument *reverted = savedWithPicture("Revert.dorel");
    ASSERT_TRUE(QFile::link(target, reverted->store().folder() + "-old"));
    m_fake.fakeAlerts.answer = 0;
    reverted->updateChangeCount(ChangeKind::Done);
    reverted->revertDocumentToSaved();
    EXPECT_TRUE(QFileInfo::exists(folderFile(reverted, "pic.png")));
    EXPECT_EQ(readFile(target + "/precious.txt"), "keep me");
    reverted->close();

    CanvasDocument *closed = newDocument();
    const QString folder = closed->store().folder();
    FileUtils::removeEntry(folder);
    ASSERT_TRUE(QFile::link(target, folder));
    closed->close();
    EXPECT_EQ(readFile(target + "/precious.txt"), "keep me");
    EXPECT_FALSE(QFileInfo(folder).isSymLink());
}

// A carried member missing at one save is looked for again at the next: once its file holds it
// again, copies and saves have it again, and the loss was told once.
TEST_F(CanvasDocumentTest, ACarriedMemberLeftOutOnceComesBackWithItsFile)
{
    writeWithHeldPicture(path("Original.dorel"), path("zeros"));
    const QByteArray original = readFile(path("Original.dorel"));
    const std::optional<StoredMember> big = storedMember(path("Original.dorel"), "big.png");
    ASSERT_TRUE(big);
    ASSERT_FALSE(DorelWriter::write(
        path("Other.dorel"), {{"canvas.json", "[]", {}}, {"big.png", QByteArray(5000, 'o'), {}}}));
    const QByteArray other = readFile(path("Other.dorel"));
    const auto rewriteInPlace = [&](const QByteArray &bytes) {
        QFile file(path("Original.dorel"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    CanvasDocument *document = open("Original.dorel");
    ASSERT_TRUE(document);
    const auto copy = [&](const QString &name) {
        ASSERT_FALSE(document->writeSynchronously(url(name), SaveOperation::SaveTo));
        m_fake.settle();
    };

    rewriteInPlace(other);
    copy("Copy1.dorel");
    EXPECT_FALSE(storedMember(path("Copy1.dorel"), "big.png"));
    EXPECT_EQ(viewState(document).notices.size(), 1);
    copy("Copy2.dorel");
    EXPECT_EQ(viewState(document).notices.size(), 1);
    rewriteInPlace(original);
    copy("Copy3.dorel");
    EXPECT_EQ(storedMember(path("Copy3.dorel"), "big.png"), big);

    // The file just saved lacks it; it is looked for where it went missing.
    rewriteInPlace(other);
    m_controller.savePanelAnswers = {url("Mine.dorel")};
    document->saveDocumentAs();
    m_fake.settle();
    EXPECT_FALSE(storedMember(path("Mine.dorel"), "big.png"));
    EXPECT_EQ(viewState(document).notices.size(), 2);
    rewriteInPlace(original);
    document->updateChangeCount(ChangeKind::Done);
    ASSERT_FALSE(save(document));
    EXPECT_EQ(storedMember(path("Mine.dorel"), "big.png"), big);
    EXPECT_EQ(viewState(document).notices.size(), 2);
    document->close();
}

// A tool truncates the file and later puts the original back, by a rename or in place, perhaps
// after the user saved over the empty file; the user answers Save Anyway. The held file no
// longer has the member too large to unpack, the file put back at the path does: the save takes
// it from there, and says nothing was left out.
TEST_F(CanvasDocumentTest, ACarriedMemberIsFoundInTheFilePutBackAtItsPath)
{
    writeWithHeldPicture(path("Original.dorel"), path("zeros"));
    const QByteArray original = readFile(path("Original.dorel"));
    const std::optional<StoredMember> big = storedMember(path("Original.dorel"), "big.png");
    ASSERT_TRUE(big);
    enum class PutBack { ByRename, InPlace };
    const struct
    {
        PutBack how;
        bool savedWhileTruncated;
    } cases[] = {
        {PutBack::ByRename, false},
        {PutBack::ByRename, true},
        {PutBack::InPlace, false},
        {PutBack::InPlace, true},
    };
    int round = 0;
    for (const auto &test : cases) {
        SCOPED_TRACE(QStringLiteral("put back %1, saved while truncated %2")
                         .arg(int(test.how))
                         .arg(test.savedWhileTruncated)
                         .toStdString());
        const QString name = QStringLiteral("Truncated%1.dorel").arg(++round);
        ASSERT_TRUE(writeFile(path(name), original));
        CanvasDocument *document = open(name);
        ASSERT_TRUE(document);
        ASSERT_TRUE(QFile::resize(path(name), 0));
        m_fake.fakeAlerts.answer = 1;
        if (test.savedWhileTruncated) {
            document->updateChangeCount(ChangeKind::Done);
            EXPECT_EQ(save(document), Document::changedElsewhereError());
            EXPECT_FALSE(storedMember(path(name), "big.png"));
            EXPECT_EQ(viewState(document).notices.size(), 1);
        }
        if (test.how == PutBack::ByRename) {
            ASSERT_TRUE(writeFile(path("incoming"), original));
            ASSERT_EQ(std::rename(QFile::encodeName(path("incoming")).constData(),
                          QFile::encodeName(path(name)).constData()),
                0);
        } else {
            QFile file(path(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(original), original.size());
        }
        viewState(document).notices.clear();
        m_fake.fakeAlerts.shown.clear();
        document->updateChangeCount(ChangeKind::Done);
        EXPECT_EQ(save(document), Document::changedElsewhereError());
        ASSERT_EQ(m_fake.fakeAlerts.shown.size(), 1);
        EXPECT_EQ(storedMember(path(name), "big.png"), big);
        EXPECT_TRUE(viewState(document).notices.isEmpty());
        document->close();
    }
}

// A link planted where the working folder was, to a folder of someone else's: the save packs
// the board, preview and pictures of the folder the store holds, never what the link shows.
TEST_F(CanvasDocumentTest, ASaveReadsTheWorkingFolderItHoldsNeverThroughALink)
{
    CanvasDocument *document = savedWithPicture("Held.dorel");
    ASSERT_TRUE(document->store().saveMeta());
    document->store().writePreviewIfMissing();
    const QString working = document->store().folder();
    const QByteArray board = readFile(working + "/board.json");
    const QByteArray preview = readFile(working + "/preview.png");
    ASSERT_FALSE(board.isEmpty());
    ASSERT_FALSE(preview.isEmpty());
    QTemporaryDir theirs;
    for (const char *name : {"canvas.json", "board.json", "preview.png", "pic.png"})
        ASSERT_TRUE(writeFile(theirs.filePath(QLatin1String(name)), "theirs"));
    const QString moved = path("moved");
    ASSERT_TRUE(QDir().rename(working, moved));
    ASSERT_TRUE(QFile::link(theirs.path(), working));

    document->updateChangeCount(ChangeKind::Done);
    ASSERT_FALSE(save(document));
    EXPECT_EQ(memberOf("Held.dorel", "board.json"), board);
    EXPECT_EQ(memberOf("Held.dorel", "preview.png"), preview);
    EXPECT_EQ(memberOf("Held.dorel", "pic.png"), QByteArray(3000, 'p'));
    EXPECT_EQ(readFile(theirs.filePath("board.json")), "theirs");
    ASSERT_TRUE(QFile::remove(working));
    ASSERT_TRUE(QDir().rename(moved, working));
    document->close();
}

// When the disk turns the working folder's writes away, the user hears it then, once; closing
// says only what the folder holds: the edits made before.
TEST_F(CanvasDocumentTest, AFullDiskIsToldAtOnceAndClosingSaysOnlyWhatWasKept)
{
    FakeDiskSpace disk;
    CanvasDocument *document = newDocument();
    const auto addNote = [&](const QString &text) {
        CanvasItem note;
        note.id = QUuid::createUuid();
        note.text = text;
        note.width = note.height = 40;
        QList<CanvasItem> items = document->store().items();
        items.append(note);
        document->store().setItems(items);
        document->store().changed();
        document->updateChangeCount(ChangeKind::Done);
        m_fake.advance(CanvasStore::writeDelay);
        m_fake.settle();
    };
    addNote(QStringLiteral("before"));
    EXPECT_TRUE(m_fake.fakeAlerts.shown.isEmpty());

    disk.full = true;
    addNote(QStringLiteral("after"));
    ASSERT_EQ(m_fake.fakeAlerts.shown.size(), 1);
    EXPECT_EQ(
        m_fake.fakeAlerts.shown[0].messageText, QStringLiteral("Changes to “Untitled” can't be written."));
    addNote(QStringLiteral("later"));
    EXPECT_EQ(m_fake.fakeAlerts.shown.size(), 1);

    // No document write can keep them either.
    const QString blocked = Document::autosaveFolder();
    FileUtils::removeEntry(blocked);
    ASSERT_TRUE(writeFile(blocked, "in the way"));
    m_controller.prepareForQuit();
    ASSERT_EQ(m_fake.fakeAlerts.shown.size(), 2);
    EXPECT_EQ(m_fake.fakeAlerts.shown[1].informativeText,
        QStringLiteral("The changes made before the disk became full are kept, and the canvas comes back the "
                       "next time Tavelko starts. Later changes couldn't be written and are lost."));
    const QStringList kept
        = QDir(CanvasDocument::workingRoot()).entryList({CanvasDocument::keptPrefix + "*"}, QDir::Dirs);
    ASSERT_EQ(kept.size(), 1);
    const QByteArray held = readFile(CanvasDocument::workingRoot() + "/" + kept[0] + "/canvas.json");
    EXPECT_TRUE(held.contains("before"));
    EXPECT_FALSE(held.contains("after"));
    QFile::remove(blocked);
}

// What we write in the working and autosave folders is this user's alone, like the history,
// whatever the file-creation mask lets others read.
TEST_F(CanvasDocumentTest, WorkingAndAutosavedFilesAreTheOwnersAlone)
{
    const TestSupport::ScopedUmask openMask(022);
    savedWithPicture("Private.dorel")->close();
    // Unpacked from the file, and a new canvas with a pasted picture, autosaved.
    ASSERT_NE(open("Private.dorel"), nullptr);
    CanvasDocument *fresh = newDocument();
    const CanvasItem pasted = picture(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".png");
    fresh->store().paste({pasted}, {{*pasted.imageName, PictureFixtures::png(4, 4)}}, QRectF(0, 0, 800, 600));
    fresh->updateChangeCount(ChangeKind::Done);
    fresh->autosave(false, {});
    m_fake.settle();
    ASSERT_EQ(QDir(Document::autosaveFolder()).entryList(QDir::Files).size(), 1);

    int files = 0;
    for (const QString &top : {CanvasDocument::workingRoot(), Document::autosaveFolder()}) {
        QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = it.next();
            const bool folder = QFileInfo(entry).isDir();
            files += folder ? 0 : 1;
            EXPECT_EQ(TestSupport::modeOf(entry), folder ? 0700 : 0600) << entry.toStdString();
        }
    }
    // The unpacked canvas, picture and board, the pasted picture, the autosaved file.
    EXPECT_GE(files, 4);
}

// A folder the user linked at the autosave folder's name is the user's: it keeps its mode, and
// the canvases autosaved there are the owner's alone.
TEST_F(CanvasDocumentTest, TheUsersOwnAutosaveFolderKeepsItsMode)
{
    const TestSupport::ScopedUmask openMask(022);
    QTemporaryDir users;
    ASSERT_EQ(::chmod(QFile::encodeName(users.path()).constData(), 0750), 0);
    FileUtils::removeEntry(Document::autosaveFolder());
    ASSERT_TRUE(QDir().mkpath(Paths::applicationSupport()));
    ASSERT_TRUE(QFile::link(users.path(), Document::autosaveFolder()));

    CanvasDocument *document = newDocument();
    CanvasItem note;
    note.id = QUuid::createUuid();
    note.text = QStringLiteral("draft");
    note.width = note.height = 40;
    document->store().setItems({note});
    document->updateChangeCount(ChangeKind::Done);
    m_fake.advance(Document::autosavingDelay);
    m_fake.settle();
    m_controller.prepareForQuit();
    TestController nextLaunch;
    nextLaunch.reopenAutosavedDocuments();
    ASSERT_EQ(nextLaunch.documents().size(), 1);

    EXPECT_TRUE(QFileInfo(Document::autosaveFolder()).isSymLink());
    EXPECT_EQ(TestSupport::modeOf(users.path()), 0750);
    const QStringList files = QDir(users.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(TestSupport::modeOf(users.filePath(files[0])), 0600);
    nextLaunch.documents().first()->close();
}
