/*
 * Builds packages in a temporary directory, opens and unpacks them through DorelReader, and
 * compares the error kinds and the files that result. The round trip gets its archive from
 * DorelWriter; the reader's refusals and limits are tried on archives from ZipBuilder, on finished
 * archives with some bytes patched, and on files that are no archive. Wherever members are
 * unpacked, open() has to succeed first and extractTo() follows on the same reader. Several limits
 * are tested in pairs, at the last accepted value and one step past it, so a comparison that is
 * off by one shows up.
 */
#include "canvas/document/dorel_format.h"
#include "canvas/document/dorel_reader.h"
#include "canvas/document/dorel_writer.h"
#include "test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

using TestSupport::readFile;
using TestSupport::writeFile;

namespace {

// Builds ZIP files member by member, for shapes the writer never makes.
class ZipBuilder
{
public:
    explicit ZipBuilder(const QString &path)
    {
        int code = 0;
        // ZIP_TRUNCATE starts from an empty archive even where a file of that name exists. The
        // members are written out only in close(), so the file is not there to read before that.
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    }
    ~ZipBuilder()
    {
        // Only an archive that was not closed successfully is still held here. Discarding it frees
        // the handle without writing anything, so a test that leaves early leaves no archive
        // behind.
        if (m_zip)
            zip_discard(m_zip);
    }
    zip_int64_t add(const QString &name, const QByteArray &data)
    {
        // The source below points into these bytes without copying them, and libzip reads them
        // only when the archive is closed. The list holds each array until then; without it the
        // caller's temporary would be gone by the time it is read. The list may grow, since moving
        // a QByteArray does not move its heap data.
        m_buffers.append(data);
        zip_source_t *source
            = zip_source_buffer(m_zip, m_buffers.last().constData(), m_buffers.last().size(), 0);
        return zip_file_add(m_zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    }
    // Stored as it is: a deflater per member costs more than the test of member counts needs.
    void addStored(const QString &name, const QByteArray &data)
    {
        // The method is set by index, so the member has to be added first; the setting takes
        // effect when the archive is closed.
        zip_set_file_compression(m_zip, add(name, data), ZIP_CM_STORE, 0);
    }
    // A large member read from a sparse file, deflated so the archive stays small.
    void addZeros(const QString &name, const QString &scratch, qint64 size)
    {
        // ASSERT_TRUE compiles only in a function that returns void, so this helper cannot hand
        // back the index as add() does.
        ASSERT_TRUE(TestSupport::sparseFile(scratch, size));
        // Start 0 and length 0 mean the whole file. It is read at close(), so the scratch file
        // must stay in place until then.
        const zip_int64_t index = zip_file_add(m_zip, name.toUtf8().constData(),
            zip_source_file(m_zip, QFile::encodeName(scratch).constData(), 0, 0), 0);
        // Level 1 is the fastest deflate setting, and a run of zeros still shrinks to a tiny part
        // of its size.
        zip_set_file_compression(m_zip, index, ZIP_CM_DEFLATE, 1);
    }
    void addFolder(const QString &name) { zip_dir_add(m_zip, name.toUtf8().constData(), 0); }
    void addSymlink(const QString &name, const QByteArray &target)
    {
        // A symbolic link is stored as an ordinary member whose data is the path it points to.
        // Only the attributes set next tell it from a file.
        const zip_int64_t index = add(name, target);
        // The Unix mode belongs in the upper 16 bits of the external attributes, hence the shift,
        // and ZIP_OPSYS_UNIX says that they are to be read that way.
        zip_file_set_external_attributes(m_zip, index, 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    bool close()
    {
        // A successful zip_close() frees the archive, so the pointer is cleared to keep the
        // destructor from freeing it again. After a failure the handle is still valid and is left
        // for the destructor to discard.
        const bool ok = zip_close(m_zip) == 0;
        if (ok)
            m_zip = nullptr;
        return ok;
    }

private:
    zip_t *m_zip = nullptr;
    QList<QByteArray> m_buffers;
};

// GoogleTest makes a new fixture object for each test, so each one works in its own directory,
// which is removed with its contents when the test ends.
class DorelPackageTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Uses a new reader for each call, so no state carries over from one file to the next. An open
    // that succeeds gives DocumentErrorKind::None.
    DocumentErrorKind openKind(const QString &file)
    {
        DorelReader reader(file);
        return reader.open().kind;
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST(DorelFormatTest, AcceptsOnlyTheFixedMembersAndPictureNames)
{
    // A picture name needs a stem of letters, digits, underscores or hyphens and then a lower-case
    // ".png". The refused names show what breaks this: another extension, a space, no stem, a path
    // separator, upper case in the extension, a second dot.
    const struct
    {
        const char *name;
        bool accepted;
    } cases[] = {
        {"canvas.json", true},
        {"board.json", true},
        {"preview.png", true},
        {"A_b-9.png", true},
        {"notes.txt", false},
        {"a b.png", false},
        {".png", false},
        {"../evil.png", false},
        {"dir/x.png", false},
        {"x.PNG", false},
        {"x.png.png", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DorelFormat::isAcceptedName(QString::fromUtf8(c.name)), c.accepted) << c.name;
    // The limit of 64 counts the stem alone: 68 characters with the extension pass, 69 do not.
    EXPECT_TRUE(DorelFormat::isAcceptedName(QString(64, u'a') + QStringLiteral(".png")));
    EXPECT_FALSE(DorelFormat::isAcceptedName(QString(65, u'a') + QStringLiteral(".png")));
}

TEST_F(DorelPackageTest, RoundTripsMembersDeflatingOnlyJson)
{
    // Equal bytes would deflate very well, so finding this member stored shows that the method
    // does not depend on what compression would gain.
    const QByteArray picture(5000, 'p');
    ASSERT_TRUE(writeFile(path("source.png"), picture));
    // A member carries its content either as bytes in the second field or as the path of a source
    // file in the third. Both ways are used here.
    const QList<DorelMember> members = {
        {DorelFormat::canvasJson, QByteArray("[") + QByteArray(3000, ' ') + "]", {}},
        {DorelFormat::boardJson, "{\"zoom\":2}", {}},
        {QStringLiteral("pic.png"), {}, path("source.png")},
    };
    // A DocumentError converts to true when something went wrong, so ASSERT_FALSE is the check for
    // success.
    ASSERT_FALSE(DorelWriter::write(path("doc.dorel"), members));

    // The archive is inspected with libzip itself, because the reader would not show the order of
    // the members or how each one is compressed.
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path("doc.dorel")).constData(), ZIP_RDONLY, &code);
    ASSERT_TRUE(archive);
    ASSERT_EQ(zip_get_num_entries(archive, 0), 3);
    const char *expectedNames[] = {"canvas.json", "board.json", "pic.png"};
    const zip_uint16_t expectedMethods[] = {ZIP_CM_DEFLATE, ZIP_CM_DEFLATE, ZIP_CM_STORE};
    for (int i = 0; i < 3; ++i) {
        zip_stat_t stat;
        ASSERT_EQ(zip_stat_index(archive, i, 0, &stat), 0);
        EXPECT_STREQ(stat.name, expectedNames[i]);
        EXPECT_EQ(stat.comp_method, expectedMethods[i]) << stat.name;
    }
    zip_discard(archive);

    DorelReader reader(path("doc.dorel"));
    ASSERT_FALSE(reader.open());
    // The canvas JSON can be had right after open(), before anything is unpacked.
    EXPECT_EQ(reader.canvasJson(), members[0].data);
    // The target directory is made here, ahead of extractTo().
    QDir().mkpath(path("out"));
    QStringList skipped;
    ASSERT_FALSE(reader.extractTo(path("out"), &skipped));
    EXPECT_TRUE(skipped.isEmpty());
    EXPECT_EQ(readFile(path("out/canvas.json")), members[0].data);
    EXPECT_EQ(readFile(path("out/board.json")), members[1].data);
    EXPECT_EQ(readFile(path("out/pic.png")), picture);
}

TEST_F(DorelPackageTest, WriterFailsWithoutLeavingAFileWhenAPictureIsUnreadable)
{
    const QList<DorelMember> members = {
        {DorelFormat::canvasJson, "[]", {}},
        {QStringLiteral("gone.png"), {}, path("gone.png")},
    };
    // The source of gone.png does not exist, so writing fails although canvas.json before it is
    // fine. The check after it makes sure that no partial package stays at the target path.
    EXPECT_EQ(DorelWriter::write(path("doc.dorel"), members).kind, DocumentErrorKind::WriteFailed);
    EXPECT_FALSE(QFile::exists(path("doc.dorel")));
    // An empty list of members is an error too, and not a way to make an empty package.
    EXPECT_EQ(DorelWriter::write(path("none.dorel"), {}).kind, DocumentErrorKind::WriteFailed);
}

TEST_F(DorelPackageTest, RefusesDamagedFilesAsCorrupt)
{
    // A PNG signature and filler: a readable file that is no ZIP archive at all.
    ASSERT_TRUE(writeFile(path("plain.dorel"), QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'x')));
    // These archives are sound as ZIP files, and only the content of canvas.json is wrong: an
    // object where an array belongs, no bytes at all, and an array that breaks off.
    const struct
    {
        const char *name;
        QByteArray canvas;
    } cases[] = {
        {"object", "{\"a\":1}"},
        {"empty", ""},
        {"notjson", "[1,"},
    };
    for (const auto &c : cases) {
        const QString file = path(QString::fromUtf8(c.name) + ".dorel");
        ZipBuilder zip(file);
        zip.add(QStringLiteral("board.json"), "{}");
        zip.add(DorelFormat::canvasJson, c.canvas);
        ASSERT_TRUE(zip.close());
        EXPECT_EQ(openKind(file), DocumentErrorKind::CorruptFile) << c.name;
    }
    {
        ZipBuilder zip(path("nocanvas.dorel"));
        zip.add(QStringLiteral("board.json"), "{}");
        ASSERT_TRUE(zip.close());
    }
    {
        // Names in the directory and local headers are patched into a duplicate.
        ZipBuilder zip(path("dup.dorel"));
        zip.add(DorelFormat::canvasJson, "[]");
        zip.add(QStringLiteral("canvaX.json"), "[1]");
        ASSERT_TRUE(zip.close());
        // libzip refuses to add a second member under a name already in use, so the duplicate is
        // made after closing. Both names have 11 characters, so no offset in the archive moves,
        // and the checksums cover the data of the members, not their names.
        QByteArray bytes = readFile(path("dup.dorel"));
        bytes.replace("canvaX.json", "canvas.json");
        ASSERT_TRUE(writeFile(path("dup.dorel"), bytes));
    }
    EXPECT_EQ(openKind(path("plain.dorel")), DocumentErrorKind::CorruptFile);
    EXPECT_EQ(openKind(path("nocanvas.dorel")), DocumentErrorKind::CorruptFile);
    EXPECT_EQ(openKind(path("dup.dorel")), DocumentErrorKind::CorruptFile);
    // A path without a file is reported as the same kind as a damaged one.
    EXPECT_EQ(openKind(path("missing.dorel")), DocumentErrorKind::CorruptFile);
}

TEST_F(DorelPackageTest, MemberCountLimit)
{
    // The limit counts every member, canvas.json included. That one is added first, so the loop
    // below starts at 1 and the archive ends up with exactly count members.
    for (const int count : {DorelFormat::maxMembers, DorelFormat::maxMembers + 1}) {
        const QString file = path(QString::number(count) + ".dorel");
        ZipBuilder zip(file);
        zip.add(DorelFormat::canvasJson, "[]");
        for (int i = 1; i < count; ++i)
            zip.addStored(QStringLiteral("p%1.png").arg(i), "x");
        ASSERT_TRUE(zip.close());
        EXPECT_EQ(openKind(file),
            count > DorelFormat::maxMembers ? DocumentErrorKind::FileTooLarge : DocumentErrorKind::None)
            << count;
    }
}

TEST_F(DorelPackageTest, CanvasJsonSizeLimit)
{
    for (const qint64 size : {DorelFormat::maxCanvasJsonBytes, DorelFormat::maxCanvasJsonBytes + 1}) {
        const QString file = path(QString::number(size) + ".dorel");
        {
            // Brackets around spaces make a valid empty array of exactly the wanted length, so
            // size is the only ground for refusal. Spaces deflate to very little, which shows that
            // the limit applies to the unpacked size. The block releases this large buffer before
            // the archive is opened.
            QByteArray canvas(size, ' ');
            canvas[0] = '[';
            canvas[size - 1] = ']';
            ZipBuilder zip(file);
            zip.add(DorelFormat::canvasJson, canvas);
            ASSERT_TRUE(zip.close());
        }
        EXPECT_EQ(openKind(file),
            size > DorelFormat::maxCanvasJsonBytes ? DocumentErrorKind::FileTooLarge
                                                   : DocumentErrorKind::None)
            << size;
    }
}

TEST_F(DorelPackageTest, FileSizeLimitIsCheckedBeforeReading)
{
    // There is no archive in this file, so a reader that looked at the content first would answer
    // CorruptFile. FileTooLarge shows that the size is compared before that.
    ASSERT_TRUE(TestSupport::sparseFile(path("huge.dorel"), DorelFormat::maxFileBytes + 1));
    EXPECT_EQ(openKind(path("huge.dorel")), DocumentErrorKind::FileTooLarge);
}

TEST_F(DorelPackageTest, SkipsRefusedAndOversizedMembersAndNamesThem)
{
    {
        ZipBuilder zip(path("doc.dorel"));
        zip.add(DorelFormat::canvasJson, "[]");
        zip.add(QStringLiteral("notes.txt"), "n");
        zip.add(QStringLiteral("a b.png"), "n");
        // The names of the folder and the link would pass as picture names, so these two have to
        // be refused for what they are.
        zip.addFolder(QStringLiteral("folder.png"));
        zip.addSymlink(QStringLiteral("link.png"), "/etc/passwd");
        // An empty picture is neither written nor reported: it is missing from both lists checked
        // at the end.
        zip.add(QStringLiteral("empty.png"), "");
        zip.add(QStringLiteral("kept.png"), "k");
        // One byte over the limit for a single member. The scratch file lies beside the output
        // directory, not in it, so it cannot turn up in the listing below.
        zip.addZeros(QStringLiteral("big.png"), path("zeros"), DorelFormat::maxMemberBytes + 1);
        ASSERT_TRUE(zip.close());
    }
    DorelReader reader(path("doc.dorel"));
    ASSERT_FALSE(reader.open());
    QDir().mkpath(path("out"));
    QStringList skipped;
    ASSERT_FALSE(reader.extractTo(path("out"), &skipped));
    skipped.sort();
    // The folder is reported with the trailing slash that libzip puts on directory names. The list
    // is sorted first, so the order of reporting is left open.
    EXPECT_EQ(skipped, QStringList({"a b.png", "big.png", "folder.png/", "link.png", "notes.txt"}));
    // Directories are listed as well, so a folder that was unpacked by mistake would show up.
    QStringList files = QDir(path("out")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    files.sort();
    EXPECT_EQ(files, QStringList({"canvas.json", "kept.png"}));
}

// One open writes at most its budget, counted from the directory where it owns up to it and from
// the bytes where it does not; members not unpacked count for nothing. The room on the disk
// bounds it too, with a margin in proportion.
TEST_F(DorelPackageTest, WhatOneOpenWritesIsBoundedInTotalAndByTheRoomOnTheDisk)
{
    {
        ZipBuilder zip(path("doc.dorel"));
        zip.add(DorelFormat::canvasJson, "[]");
        zip.add(QStringLiteral("a.png"), QByteArray(4000, '\0'));
        zip.add(QStringLiteral("b.png"), QByteArray(4000, '\0'));
        zip.add(QStringLiteral("later.txt"), QByteArray(4000, '\0'));
        zip.add(QStringLiteral("../notes.txt"), QByteArray(50000, '\0'));
        ASSERT_TRUE(zip.close());
    }
    // Unpacking writes 2 + 4000 + 4000 = 8002 bytes. With a list for carried members, later.txt
    // counts as well and makes it 12002. The 50000 bytes of ../notes.txt count in neither case.
    // Each sum passes as a budget, and one byte less is refused.
    const struct
    {
        qint64 budget;
        bool carrying;
        DocumentErrorKind kind;
    } cases[] = {
        {8002, false, DocumentErrorKind::None},
        {8001, false, DocumentErrorKind::FileTooLarge},
        {12002, true, DocumentErrorKind::None},
        {12001, true, DocumentErrorKind::FileTooLarge},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.budget);
        DorelReader reader(path("doc.dorel"));
        ASSERT_FALSE(reader.open());
        // A new directory for each case, so that no run meets files left by the one before.
        QTemporaryDir out;
        QList<DorelMember> carried;
        EXPECT_EQ(
            reader.extractTo(out.path(), nullptr, c.carrying ? &carried : nullptr, c.budget).kind, c.kind);
    }

    // The room an open needs: what it writes and a tenth more, the margin capped at 64 MiB.
    constexpr qint64 MiB = 1024LL * 1024;
    // A tenth of 5 MiB is half a MiB. At 640 MiB the tenth is exactly 64 MiB, where the cap
    // begins; at 1024 MiB it would be 102.4 but stays 64, which gives 1088. Writing nothing needs
    // no room.
    const struct
    {
        qint64 written;
        qint64 needed;
    } volumes[] = {
        {0, 0},
        {5 * MiB, 5 * MiB + MiB / 2},
        {640 * MiB, 704 * MiB},
        {1024 * MiB, 1088 * MiB},
        {DorelReader::maxExtractedBytes, DorelReader::maxExtractedBytes + 64 * MiB},
    };
    for (const auto &v : volumes)
        EXPECT_EQ(DorelReader::spaceNeeded(v.written), v.needed) << v.written;

    // 8002 bytes unpacked need 8802 free; unknown room bounds nothing.
    const struct
    {
        // A tenth of 8002 is 800 in whole bytes, so 8802 is the least that is enough. Zero means a
        // full disk and is refused, while -1 means that the room is not known.
        qint64 available;
        DocumentErrorKind kind;
    } rooms[] = {
        {8802, DocumentErrorKind::None},
        {8801, DocumentErrorKind::OutOfSpace},
        {0, DocumentErrorKind::OutOfSpace},
        {-1, DocumentErrorKind::None},
    };
    for (const auto &r : rooms) {
        SCOPED_TRACE(r.available);
        DorelReader reader(path("doc.dorel"));
        ASSERT_FALSE(reader.open());
        QTemporaryDir out;
        // The budget is set to its maximum here, so only the free room can make the call fail.
        const DocumentError error
            = reader.extractTo(out.path(), nullptr, nullptr, DorelReader::maxExtractedBytes, r.available);
        EXPECT_EQ(error.kind, r.kind);
        // The message names the document by its file name, without the directory or the extension.
        if (error) {
            EXPECT_EQ(
                error.description, QStringLiteral("There isn't enough disk space to open \u201Cdoc\u201D."));
        }
    }
}

// A directory that owns up to more members than the format allows is refused before the
// library reads it, in the plain record and in the ZIP64 one.
TEST_F(DorelPackageTest, AFileOfTooManyMembersIsRefusedFromItsEndRecord)
{
    {
        ZipBuilder zip(path("claims.dorel"));
        zip.add(DorelFormat::canvasJson, "[]");
        zip.add(QStringLiteral("a.png"), "a");
        ASSERT_TRUE(zip.close());
    }
    QByteArray bytes = readFile(path("claims.dorel"));
    // The end record stands at the tail of the archive, so the search runs backwards and would not
    // stop at the same four bytes earlier in the file.
    const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    ASSERT_GE(end, 0);
    // Entries on this disk and in all: 30,000, with the directory itself unchanged.
    const QByteArray count = QByteArray::fromHex("3075");
    // ZIP numbers are little-endian, so the bytes 30 75 read as 0x7530, which is 30,000. They
    // replace the two 16-bit counts at offsets 8 and 10 of the record, and the length of the file
    // stays the same.
    bytes.replace(end + 8, 2, count);
    bytes.replace(end + 10, 2, count);
    ASSERT_TRUE(writeFile(path("claims.dorel"), bytes));
    // Only two members are really there, so the refusal can come only from the number the record
    // claims.
    EXPECT_EQ(openKind(path("claims.dorel")), DocumentErrorKind::FileTooLarge);

    {
        // A 16-bit count ends at 65,535, so for 100,000 members libzip adds a ZIP64 end record
        // with the true number. This archive is consistent, unlike the patched one above.
        ZipBuilder zip(path("many.dorel"));
        zip.add(DorelFormat::canvasJson, "[]");
        for (int i = 1; i < 100'000; ++i)
            zip.addStored(QStringLiteral("p%1.png").arg(i), {});
        ASSERT_TRUE(zip.close());
    }
    EXPECT_EQ(openKind(path("many.dorel")), DocumentErrorKind::FileTooLarge);
}
