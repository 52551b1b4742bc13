/*
 * Builds a ZIP archive from a list of members with libzip and puts it at the target path by
 * renaming a finished temporary file. write() runs writeOnce(), which opens an archive on a
 * FileSink, has addMember() attach a source for each member and then calls zip_close(). Adding a
 * member only registers its source: the contents are read during zip_close(), so the members, the
 * Origins archives and the sink must stay alive until it returns. Contents come from memory, a
 * file, a file in a held folder, or the still packed bytes of a member in another archive.
 */
#include "canvas/document/dorel_writer.h"

#include "canvas/document/dorel_format.h"
#include "platform/document.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <zip.h>

namespace {

// An autosaved copy lies in our own folder and is this user's alone; a file the user saves gets
// the usual mode.
mode_t newFileMode(const QString &path)
{
    struct stat folder
    {
    };
    struct stat autosave
    {
    };
    // Compares device and inode instead of path text, so another spelling of the autosave folder,
    // or a link to it, still matches. If either stat fails, the path counts as an ordinary save.
    const bool autosaved = ::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) == 0
        && ::stat(QFile::encodeName(Document::autosaveFolder()).constData(), &autosave) == 0
        && folder.st_dev == autosave.st_dev && folder.st_ino == autosave.st_ino;
    // The umask still cuts this down when the file is created: 0666 under a umask of 022 gives
    // 0644.
    return autosaved ? 0600 : 0666;
}

// The archive's output: a temporary file written in large pieces (the library hands over
// a few kilobytes at a time) and renamed over the target when the archive is complete.
class FileSink
{
public:
    // The temporary name is the target's plus a fresh UUID, so it lies in the same folder and the
    // final rename stays within one file system. The initialisers rely on m_path being declared
    // before m_temporary.
    explicit FileSink(const QString &path)
        : m_path(QFile::encodeName(path))
        , m_mode(newFileMode(path))
        , m_temporary(m_path + '.' + QUuid::createUuid().toString(QUuid::Id128).toLatin1() + ".tmp")
    {
        zip_error_init(&m_error);
    }
    ~FileSink()
    {
        discard();
        zip_error_fini(&m_error);
    }

    static zip_int64_t callback(void *self, void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return static_cast<FileSink *>(self)->handle(data, length, command);
    }

private:
    // 4 << 20 is 4,194,304 bytes, the fill level at which ZIP_SOURCE_WRITE empties the buffer to
    // disk.
    static constexpr qsizetype bufferBytes = 4 << 20;

    // Answers libzip's commands for the output. A failure returns -1 and leaves its reason in
    // m_error, which libzip then fetches with ZIP_SOURCE_ERROR.
    zip_int64_t handle(void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_WRITABLE;
        // libzip takes a read error with ENOENT to mean that the archive does not exist yet, which
        // lets ZIP_CREATE start an empty one. Another error pair here would make the open fail.
        case ZIP_SOURCE_STAT:
            // A new archive: nothing to read from.
            return fail(ZIP_ER_READ, ENOENT);
        case ZIP_SOURCE_BEGIN_WRITE:
            // The extra 64 KiB leaves room for the piece that crosses the limit, so that append
            // need not reallocate 4 MiB.
            m_buffer.reserve(bufferBytes + (64 << 10));
            // O_EXCL refuses a name that already exists, so the sink only ever writes to a file it
            // created itself.
            m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, m_mode);
            return m_fd < 0 ? fail(ZIP_ER_OPEN, errno) : 0;
        case ZIP_SOURCE_WRITE:
            m_buffer.append(static_cast<const char *>(data), qsizetype(length));
            if (m_buffer.size() >= bufferBytes && !flush())
                return -1;
            return zip_int64_t(length);
        case ZIP_SOURCE_SEEK_WRITE: {
            auto *args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &m_error);
            // Buffered bytes belong at the old position, so they must reach the file before the
            // offset moves.
            if (!args || !flush())
                return -1;
            return ::lseek(m_fd, args->offset, args->whence) < 0 ? fail(ZIP_ER_SEEK, errno) : 0;
        }
        case ZIP_SOURCE_TELL_WRITE: {
            const off_t position = ::lseek(m_fd, 0, SEEK_CUR);
            // The descriptor lags behind by what is still buffered: with 4,194,304 bytes on disk
            // and 100 in the buffer, the position is 4,194,404.
            return position < 0 ? fail(ZIP_ER_TELL, errno) : zip_int64_t(position) + m_buffer.size();
        }
        case ZIP_SOURCE_COMMIT_WRITE:
            if (!flush())
                return -1;
            // A write error may surface only at close, so the result is checked before the rename
            // replaces the target. The exchange sets m_fd to -1 first, so the descriptor is not
            // closed a second time.
            if (::close(std::exchange(m_fd, -1)) != 0)
                return fail(ZIP_ER_WRITE, errno);
            if (std::rename(m_temporary.constData(), m_path.constData()) != 0)
                return fail(ZIP_ER_RENAME, errno);
            return 0;
        case ZIP_SOURCE_ROLLBACK_WRITE:
            discard();
            return 0;
        case ZIP_SOURCE_REMOVE:
            ::unlink(m_path.constData());
            return 0;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&m_error, data, length);
        // Nothing to delete: the sink is a local of writeOnce(), unlike HeldFolderSource, which
        // deletes itself on this command.
        case ZIP_SOURCE_FREE:
            return 0;
        default:
            return fail(ZIP_ER_OPNOTSUPP, 0);
        }
    }

    // Writes the whole buffer, however many calls that takes, since write() may accept only part
    // of it. An interrupted call is repeated; any other failure keeps the buffer and records the
    // error.
    bool flush()
    {
        qsizetype done = 0;
        while (done < m_buffer.size()) {
            const ssize_t written
                = ::write(m_fd, m_buffer.constData() + done, size_t(m_buffer.size() - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                fail(ZIP_ER_WRITE, errno);
                return false;
            }
            done += written;
        }
        // resize(0) keeps the reserved capacity for the next round, where clear() would give it
        // up.
        m_buffer.resize(0);
        return true;
    }

    // An open descriptor marks a temporary file still being written. With m_fd at -1 this does
    // nothing, so the destructor may call it after a commit or a rollback.
    void discard()
    {
        if (m_fd < 0)
            return;
        ::close(std::exchange(m_fd, -1));
        ::unlink(m_temporary.constData());
    }

    zip_int64_t fail(int zipError, int systemError)
    {
        zip_error_set(&m_error, zipError, systemError);
        return -1;
    }

    QByteArray m_path;
    mode_t m_mode;
    QByteArray m_temporary;
    QByteArray m_buffer;
    int m_fd = -1;
    zip_error_t m_error;
};

bool isJsonMember(const QString &name)
{
    return name.endsWith(QStringLiteral(".json"));
}

// The archives members are copied from, open until the new file is complete.
class Origins
{
public:
    Origins() = default;
    // A copy would hold the same handles and discard them twice.
    Origins(const Origins &) = delete;
    Origins &operator=(const Origins &) = delete;
    ~Origins()
    {
        for (zip_t *archive : std::as_const(m_archives))
            zip_discard(archive);
    }
    // Opens each path once and shares the handle among all members copied from it. A failed open
    // returns null and is not remembered, so the next member naming that path tries again.
    zip_t *archive(const QString &path)
    {
        if (zip_t *open = m_archives.value(path))
            return open;
        int code = 0;
        zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        if (archive)
            m_archives.insert(path, archive);
        return archive;
    }

private:
    QHash<QString, zip_t *> m_archives;
};

// Whether the member of that name in the archive is still the one read when it was opened.
bool isAsStored(zip_t *origin, zip_int64_t index, const DorelMember &member)
{
    // A negative size means none was recorded, so there is nothing to compare and finding the name
    // is enough.
    if (member.storedSize < 0)
        return true;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(origin, zip_uint64_t(index), 0, &stat) != 0)
        return false;
    // Both fields must be marked valid, as libzip may leave either one unset.
    const zip_uint64_t wanted = ZIP_STAT_SIZE | ZIP_STAT_CRC;
    return (stat.valid & wanted) == wanted && stat.size == zip_uint64_t(member.storedSize)
        && stat.crc == member.storedCrc;
}

// The member's stored bytes, copied without unpacking them.
zip_source_t *rawSourceOf(zip_t *archive, const DorelMember &member, Origins &origins)
{
    zip_t *origin = origins.archive(member.archivePath);
    if (!origin)
        return nullptr;
    // The raw flag compares the name's bytes as the archive stores them, without converting their
    // encoding.
    const zip_int64_t index = zip_name_locate(origin, member.name.toUtf8().constData(), ZIP_FL_ENC_RAW);
    if (index < 0 || !isAsStored(origin, index, member))
        return nullptr;
    // Start 0 with length -1 takes the whole member. The source reads from origin later, so origin
    // must not be closed before the new archive is.
    return zip_source_zip(archive, origin, zip_uint64_t(index), 0, 0, -1);
}

// A file of a folder held open, opened only while the archive copies it: a canvas of thousands
// of pictures never holds thousands of files open at once.
class HeldFolderSource
{
public:
    HeldFolderSource(std::shared_ptr<const HeldFolder> folder, QString name)
        : m_folder(std::move(folder))
        , m_name(std::move(name))
    {
        zip_error_init(&m_error);
    }
    ~HeldFolderSource() { zip_error_fini(&m_error); }
    HeldFolderSource(const HeldFolderSource &) = delete;
    HeldFolderSource &operator=(const HeldFolderSource &) = delete;

    // The source owns this object from here on, also when it cannot be made.
    static zip_source_t *create(zip_t *archive, std::unique_ptr<HeldFolderSource> self)
    {
        // On success libzip holds the pointer and ends its life through ZIP_SOURCE_FREE, so the
        // unique_ptr lets go. On failure it still owns the object and deletes it on return.
        zip_source_t *source = zip_source_function(archive, &HeldFolderSource::callback, self.get());
        if (source)
            self.release();
        return source;
    }

private:
    static zip_int64_t callback(void *self, void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return static_cast<HeldFolderSource *>(self)->handle(data, length, command);
    }

    zip_int64_t handle(void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_SUPPORTS:
            // The list of commands ends at -1. Seeking is not among them, so the file is read once
            // from front to back for each open.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        case ZIP_SOURCE_OPEN:
            m_file = m_folder->open(m_name);
            return m_file ? 0 : fail(ZIP_ER_OPEN);
        case ZIP_SOURCE_READ: {
            // A result of 0 is the end of the file; only a negative one is an error.
            const qint64 read = m_file ? m_file->read(static_cast<char *>(data), qint64(length)) : -1;
            return read < 0 ? fail(ZIP_ER_READ) : zip_int64_t(read);
        }
        case ZIP_SOURCE_CLOSE:
            m_file.reset();
            return 0;
        case ZIP_SOURCE_STAT:
            return stat(data, length);
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&m_error, data, length);
        // The object is gone after this, so no member may be touched once it is deleted.
        case ZIP_SOURCE_FREE:
            delete this;
            return 0;
        default:
            return fail(ZIP_ER_OPNOTSUPP);
        }
    }

    // Opens the file separately, because libzip can ask for the size while the source itself is
    // closed. The extra handle closes on return.
    zip_int64_t stat(void *data, zip_uint64_t length)
    {
        auto *stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &m_error);
        if (!stat)
            return -1;
        const std::unique_ptr<QFile> file = m_folder->open(m_name);
        if (!file)
            return fail(ZIP_ER_OPEN);
        zip_stat_init(stat);
        stat->size = zip_uint64_t(file->size());
        stat->mtime = time_t(file->fileTime(QFileDevice::FileModificationTime).toSecsSinceEpoch());
        stat->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }

    zip_int64_t fail(int zipError)
    {
        zip_error_set(&m_error, zipError, errno);
        return -1;
    }

    std::shared_ptr<const HeldFolder> m_folder;
    QString m_name;
    std::unique_ptr<QFile> m_file;
    zip_error_t m_error;
};

// A held folder comes first, then a plain path, then the bytes in memory. Null means the file
// cannot be found, which addMember() reports as Missing.
zip_source_t *sourceOf(zip_t *archive, const DorelMember &member)
{
    if (member.sourceFolder) {
        // Opened only as a test and closed again at once. A missing file thus shows up here, where
        // an optional member can still be left out, and not during zip_close(), where it fails the
        // whole archive.
        if (!member.sourceFolder->open(member.sourcePath))
            return nullptr;
        return HeldFolderSource::create(
            archive, std::make_unique<HeldFolderSource>(member.sourceFolder, member.sourcePath));
    }
    if (!member.sourcePath.isEmpty()) {
        if (!QFileInfo(member.sourcePath).isFile())
            return nullptr;
        return zip_source_file(archive, QFile::encodeName(member.sourcePath).constData(), 0, 0);
    }
    // libzip neither copies nor frees the bytes (last argument 0), so member.data must stay
    // unchanged until the archive is closed.
    return zip_source_buffer(archive, member.data.constData(), zip_uint64_t(member.data.size()), 0);
}

// A carried member keeps the compression it came with, where this library can write it.
zip_int32_t methodOf(const DorelMember &member)
{
    if (member.compression == ZIP_CM_STORE)
        return ZIP_CM_STORE;
    // A method known by number but not writable here falls back to deflate. With no method
    // recorded (-1) the name decides: a ".json" member is deflated, any other is stored.
    if (member.compression > 0)
        return zip_compression_method_supported(member.compression, 1) ? member.compression : ZIP_CM_DEFLATE;
    return isJsonMember(member.name) ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
}

// Missing means no source could be made, which an optional member survives. Failed means a refused
// name or a libzip error, which ends the write for any member.
enum class Added { Done, Missing, Failed };

Added addMember(zip_t *archive, const DorelMember &member, Origins &origins)
{
    const bool raw = !member.archivePath.isEmpty();
    zip_source_t *source = raw ? rawSourceOf(archive, member, origins) : sourceOf(archive, member);
    if (!source)
        return Added::Missing;
    // With the overwrite flag, a later member of the same name replaces the earlier one.
    const zip_int64_t index = zip_file_add(
        archive, member.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        // The archive takes over the source only when the add succeeds, so here it must be freed
        // by hand.
        zip_source_free(source);
        return Added::Failed;
    }
    // A raw copy keeps its packed form. Setting a method on it could make libzip unpack and pack
    // it again.
    if (raw)
        return Added::Done;
    return zip_set_file_compression(archive, zip_uint64_t(index), methodOf(member), 0) == 0 ? Added::Done
                                                                                            : Added::Failed;
}

// One try at the whole file; `copiedOptional` tells whether an optional member went in.
DocumentError writeOnce(
    const QString &path, const QList<DorelMember> &members, QStringList *leftOut, bool *copiedOptional)
{
    const DocumentError failed = DocumentError::of(DocumentErrorKind::WriteFailed);
    *copiedOptional = false;
    // Declared before the archive and local to one try, so the handles outlast zip_close() and a
    // second try opens the files afresh.
    Origins origins;
    FileSink sink(path);
    zip_source_t *output = zip_source_function_create(&FileSink::callback, &sink, nullptr);
    if (!output)
        return failed;
    zip_t *archive = zip_open_from_source(output, ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    if (!archive) {
        // A failed open leaves the source with the caller. After a successful one the archive owns
        // it, and zip_discard() or zip_close() frees it.
        zip_source_free(output);
        return failed;
    }
    for (const DorelMember &member : members) {
        // Carried members have a name rule of their own. A name that its rule refuses fails the
        // write, even for an optional member.
        const bool named = member.carried ? DorelFormat::isCarriableName(member.name)
                                          : DorelFormat::isAcceptedName(member.name);
        const Added added = named ? addMember(archive, member, origins) : Added::Failed;
        if (added == Added::Missing && member.isOptional()) {
            leftOut->append(member.name);
            continue;
        }
        if (added != Added::Done) {
            zip_discard(archive);
            return failed;
        }
        *copiedOptional = *copiedOptional || member.isOptional();
    }
    // The sink renames its file into place only when every member was read.
    if (zip_close(archive) != 0) {
        // A failed zip_close() leaves the archive open, so it must still be discarded.
        zip_discard(archive);
        return failed;
    }
    return {};
}
} // namespace

// Looks only at the directory entry and unpacks nothing. A member without an archivePath gives
// false.
bool DorelWriter::holdsAsStored(const DorelMember &member)
{
    if (member.archivePath.isEmpty())
        return false;
    Origins origins;
    zip_t *origin = origins.archive(member.archivePath);
    if (!origin)
        return false;
    const zip_int64_t index = zip_name_locate(origin, member.name.toUtf8().constData(), ZIP_FL_ENC_RAW);
    return index >= 0 && isAsStored(origin, index, member);
}

DocumentError DorelWriter::write(const QString &path, const QList<DorelMember> &members, QStringList *leftOut)
{
    // An empty archive would leave no file at all.
    if (members.isEmpty() || members.size() > DorelFormat::maxMembers)
        return DocumentError::of(DocumentErrorKind::WriteFailed);
    // Collected apart from leftOut, so names from a failed try never reach the caller.
    QStringList dropped;
    bool copiedOptional = false;
    DocumentError error = writeOnce(path, members, &dropped, &copiedOptional);
    // Without an optional member copied in, there is no such change to recover from, so the first
    // error stands. There is no third try.
    if (error && copiedOptional) {
        // A carried member that changed while it was copied fails the archive: once more, each
        // checked again.
        dropped.clear();
        error = writeOnce(path, members, &dropped, &copiedOptional);
    }
    // Names are appended, and only on success; what the caller's list already held stays.
    if (!error && leftOut)
        leftOut->append(dropped);
    return error;
}
