/*
 * Opens a package, checks it and unpacks its members into a folder, with bounds on what is read
 * and written. open() has to succeed before extractTo() runs: it sets up the archive handle and
 * keeps the canvas JSON, which is later written out from memory instead of being read again. For
 * each entry kindOf() picks a destination, copyMember() streams the bytes through readBounded(),
 * and the outcome decides whether to go on, note the name as skipped or stop. Members are read
 * through one shared buffer, so a reader serves one thread at a time.
 */
#include "canvas/document/dorel_reader.h"

#include "canvas/document/dorel_format.h"
#include "platform/file_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>
#include <limits>
#include <sys/stat.h>
#include <zip.h>

namespace {

// Members are read through one buffer per reader: a fresh one for each of thousands of small
// members costs more than reading them. It grows to the largest member's size, within these.
constexpr qint64 minChunkBytes = 64 << 10;
constexpr qint64 maxChunkBytes = 1 << 20;

DocumentError error(DocumentErrorKind kind)
{
    return DocumentError::of(kind);
}

// Closes the entry on every way out of readBounded(); a null handle, from an entry that did not
// open, is left alone.
struct ZipFile
{
    explicit ZipFile(zip_file_t *file)
        : handle(file)
    {
    }
    ~ZipFile()
    {
        if (handle)
            zip_fclose(handle);
    }
    zip_file_t *handle;
};

// Failed covers both a library error and a sink that refused its bytes, so a caller whose sink can
// fail has to remember which it was.
enum class Read { Done, TooLarge, Failed };

// The size the directory claims, or -1 when it gives none.
qint64 declaredSize(zip_t *archive, qint64 index)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return -1;
    // A size beyond the signed range is pinned to the largest value; a plain cast could turn it
    // negative and make it look like an unknown size.
    return stat.size > zip_uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                        : qint64(stat.size);
}

// Reads at most limit bytes into the sink through the buffer, whatever the directory claims.
template <typename Sink>
Read readBounded(zip_t *archive, qint64 index, qint64 limit, QByteArray &buffer, Sink &&sink)
{
    ZipFile file(zip_fopen_index(archive, zip_uint64_t(index), 0));
    if (!file.handle)
        return Read::Failed;
    // One byte over the declared size shows at once that the directory understated it.
    const qint64 wanted = std::clamp(declaredSize(archive, index), minChunkBytes - 1, maxChunkBytes - 1) + 1;
    // A declared 100 bytes asks for 65536, 200000 asks for 200001, and 5 MiB stops at 1048576; an
    // unknown size of -1 gets the minimum. The buffer never shrinks, so later small members use
    // whatever it has grown to.
    if (buffer.size() < wanted)
        buffer.resize(wanted);
    qint64 total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(file.handle, buffer.data(), zip_uint64_t(buffer.size()));
        if (got < 0)
            return Read::Failed;
        if (got == 0)
            return Read::Done;
        total += got;
        // Tested before the sink sees the chunk, so the sink never takes more than the limit: the
        // chunk that crosses it is dropped whole.
        if (total > limit)
            return Read::TooLarge;
        if (!sink(buffer.constData(), qint64(got)))
            return Read::Failed;
    }
}

// Starts at the last byte, the most significant one: the bytes 34 12 give 0x12 and then 0x1234.
// The caller must make sure that all the bytes lie within the array.
quint64 littleEndian(const QByteArray &bytes, qsizetype at, int size)
{
    quint64 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// The entry count the end-of-directory record gives (its ZIP64 form where it points to one);
// 0 when there is none to find, which leaves the verdict to the library.
quint64 declaredEntryCount(const QString &path)
{
    constexpr qsizetype endRecord = 22;
    constexpr qsizetype locatorBytes = 20;
    constexpr qsizetype zip64Record = 56;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // A comment of up to 65535 bytes may follow the end record and the ZIP64 locator comes just
    // before it, so the last 65577 bytes are enough to find both. A shorter file is read whole.
    const qint64 tail = std::min<qint64>(file.size(), endRecord + 0xFFFF + locatorBytes);
    if (!file.seek(file.size() - tail))
        return 0;
    const QByteArray bytes = file.read(tail);
    const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    // A signature too close to the end for a full record counts as none, which keeps the fixed
    // offsets below within the bytes read.
    if (end < 0 || end + endRecord > bytes.size())
        return 0;
    const quint64 count = littleEndian(bytes, end + 10, 2);
    // 0xFFFF says that the 16-bit field may be too small for the count; the locator then leads to
    // the ZIP64 record with the full one. Where that trail breaks off, 65535 itself is returned,
    // which open() refuses as over the member limit.
    if (count != 0xFFFF || end < locatorBytes || !bytes.mid(end - locatorBytes).startsWith("PK\x06\x07"))
        return count;
    const quint64 offset = littleEndian(bytes, end - locatorBytes + 8, 8);
    if (offset > quint64(file.size()) || !file.seek(qint64(offset)))
        return count;
    const QByteArray record = file.read(zip64Record);
    if (record.size() < zip64Record || !record.startsWith("PK\x06\x06"))
        return count;
    // The total entry count is the eight bytes at offset 32, covered by the length check above.
    return littleEndian(record, 32, 8);
}

// The library hands the name over as UTF-8, guessing how it was stored. checkNames() and
// isRegularFile() look at the raw bytes instead.
QString memberName(zip_t *archive, qint64 index)
{
    return QString::fromUtf8(zip_get_name(archive, zip_uint64_t(index), ZIP_FL_ENC_GUESS));
}

// The method goes along with a carried member so that a save can write it back in kind; -1 means
// the directory gives none.
int compressionOf(zip_t *archive, qint64 index)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_COMP_METHOD))
        return -1;
    return stat.comp_method;
}

} // namespace

DorelReader::DorelReader(QString path)
    : m_path(std::move(path))
{
}

DorelReader::~DorelReader()
{
    // Discarding closes the archive without writing anything. The handle is null when open() was
    // not called or gave up before or at zip_open().
    if (m_archive)
        zip_discard(m_archive);
}

DocumentError DorelReader::open()
{
    // Checked by name first: opening a pipe or a device would wait or read forever.
    if (!QFileInfo(m_path).isFile())
        return error(DocumentErrorKind::CorruptFile);
    m_held = std::make_shared<const HeldFile>(m_path);
    struct stat info
    {
    };
    // The type is tested again on the descriptor, because the path may have come to name something
    // else since the check by name.
    if (!m_held->isHeld() || ::fstat(m_held->descriptor(), &info) != 0 || !S_ISREG(info.st_mode))
        return error(DocumentErrorKind::CorruptFile);
    if (info.st_size > DorelFormat::maxFileBytes)
        return error(DocumentErrorKind::FileTooLarge);
    // The held file's own path: a file put at the name meanwhile is never read.
    const QString held = m_held->path();
    // The library reads the whole directory on opening: a count far over the limit is refused first.
    if (declaredEntryCount(held) > DorelFormat::maxMembers)
        return error(DocumentErrorKind::FileTooLarge);
    int code = 0;
    // ZIP_CHECKCONS makes the library hold the directory against the members' own headers and
    // refuse an archive where they disagree.
    m_archive = zip_open(QFile::encodeName(held).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m_archive)
        return error(DocumentErrorKind::CorruptFile);
    // The library's own count decides: the early look gives 0 when it finds no end record, and
    // that passes.
    if (zip_get_num_entries(m_archive, 0) > DorelFormat::maxMembers)
        return error(DocumentErrorKind::FileTooLarge);
    if (DocumentError failed = checkNames())
        return failed;
    return readCanvasJson();
}

DocumentError DorelReader::checkNames()
{
    // A folder cannot hold two entries of one name, so a file that does is damaged.
    QSet<QByteArray> seen;
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        // Raw names are compared byte for byte, so two that differ just in letter case count as
        // different.
        const char *name = zip_get_name(m_archive, zip_uint64_t(index), ZIP_FL_ENC_RAW);
        if (!name)
            return error(DocumentErrorKind::CorruptFile);
        const QByteArray key(name);
        if (seen.contains(key))
            return error(DocumentErrorKind::CorruptFile);
        seen.insert(key);
    }
    return {};
}

DocumentError DorelReader::readCanvasJson()
{
    const zip_int64_t index
        = zip_name_locate(m_archive, DorelFormat::canvasJson.toUtf8().constData(), ZIP_FL_ENC_RAW);
    // An unknown size, -1, passes here, as does an understated one; the bound on the read below
    // catches both.
    if (index >= 0 && declaredSize(m_archive, index) > DorelFormat::maxCanvasJsonBytes)
        return error(DocumentErrorKind::FileTooLarge);
    if (index < 0 || !isRegularFile(index))
        return error(DocumentErrorKind::CorruptFile);
    m_canvasJson.clear();
    const Read read = readBounded(
        m_archive, index, DorelFormat::maxCanvasJsonBytes, m_chunk, [this](const char *data, qint64 size) {
            m_canvasJson.append(data, size);
            return true;
        });
    if (read == Read::TooLarge)
        return error(DocumentErrorKind::FileTooLarge);
    if (read == Read::Failed || m_canvasJson.isEmpty())
        return error(DocumentErrorKind::CorruptFile);
    // Just the outer shape is checked: an empty array passes, an object or broken JSON does not.
    // The bytes are kept, not the parsed document, for copyMember() to write out.
    if (!QJsonDocument::fromJson(m_canvasJson).isArray())
        return error(DocumentErrorKind::CorruptFile);
    return {};
}

bool DorelReader::isRegularFile(qint64 index) const
{
    const char *name = zip_get_name(m_archive, zip_uint64_t(index), ZIP_FL_ENC_RAW);
    // A trailing slash is how a ZIP marks a folder entry.
    if (!name || QByteArray(name).endsWith('/'))
        return false;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(m_archive, zip_uint64_t(index), 0, &system, &attributes) != 0)
        return false;
    // Only Unix entries carry a file type; a symbolic link or device never becomes a file.
    if (system != ZIP_OPSYS_UNIX)
        return true;
    // The upper 16 bits hold the Unix mode: 0x81A40000 gives octal 100644, a regular file, while
    // octal 120777 is a symbolic link. A type of zero means none was recorded and counts as a
    // regular file.
    const zip_uint32_t mode = attributes >> 16;
    return (mode & S_IFMT) == 0 || (mode & S_IFMT) == S_IFREG;
}

qint64 DorelReader::freeSpaceMargin(qint64 written)
{
    // A tenth of what is written: 100 MiB keeps 10 MiB free, and from 640 MiB on the cap of 64 MiB
    // holds. A negative size counts as zero.
    return std::min(std::max(written, qint64(0)) / 10, maxFreeSpaceMargin);
}

DorelReader::Kind DorelReader::kindOf(qint64 index, const QString &name) const
{
    // The entry's type comes before its name, so a folder or symbolic link is refused whatever it
    // is called.
    if (!isRegularFile(index))
        return Kind::Refused;
    if (DorelFormat::isAcceptedName(name))
        return Kind::Accepted;
    return DorelFormat::isCarriableName(name) ? Kind::Carriable : Kind::Refused;
}

qint64 DorelReader::declaredTotal(bool carrying) const
{
    qint64 total = 0;
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const Kind kind = kindOf(index, memberName(m_archive, index));
        const qint64 size = declaredSize(m_archive, index);
        // Leaves out what extractTo() would not write, or an oversized member that is skipped
        // anyway could get the whole package refused.
        if (kind == Kind::Refused || (kind == Kind::Carriable && !carrying)
            || size > DorelFormat::maxMemberBytes)
            continue;
        // An unknown size adds nothing, so the total can be too low; the running budget in
        // copyMember() covers the difference. At 20,000 members of under 300 MiB the sum stays
        // near 6.3 TB, far from overflow.
        total += std::max(size, qint64(0));
    }
    return total;
}

DocumentError DorelReader::extractTo(
    const QString &folder, QStringList *skipped, QList<DorelMember> *carried, qint64 budget, qint64 available)
{
    // Refused at once when the directory owns up to it; else when the bytes outrun it.
    const qint64 declared = declaredTotal(carried != nullptr);
    if (declared > budget)
        return error(DocumentErrorKind::FileTooLarge);
    const QString fileName = QFileInfo(m_path).completeBaseName();
    if (available >= 0 && spaceNeeded(declared) > available)
        return DocumentError::outOfSpace(fileName, spaceNeeded(declared), available);
    // With 500 MB free, 100 MB declared and the default budget, the margin is 10 MB and the room
    // 490 MB. Space is then the tighter bound, and running past it is reported as a full volume,
    // not as a file too large. The checks above keep the room at or over the declared total.
    const qint64 room = available < 0 ? budget : std::min(budget, available - freeSpaceMargin(declared));
    const bool roomIsSpace = room < budget;
    // From here on budget is what remains, lowered by each copyMember(), while room keeps the
    // starting value for the error.
    budget = room;
    const auto noSpace = [&](qint64 written) {
        return DocumentError::outOfSpace(fileName, spaceNeeded(written), std::max(available, qint64(0)));
    };
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    const QString carryFolder = folder + QLatin1Char('/') + carriedFolder;
    for (zip_int64_t index = 0; index < count; ++index) {
        const QString name = memberName(m_archive, index);
        const Kind kind = kindOf(index, name);
        // Refused members keep this value and so end up in skipped, as do carriable ones when the
        // caller gave no list for them.
        Copy result = Copy::Skipped;
        if (kind == Kind::Accepted) {
            result = copyMember(index, folder + QLatin1Char('/') + name, &budget);
            // Too large to unpack, but not lost: the next save copies it from this file.
            if (result == Copy::Skipped && carried) {
                carried->append(storedMember(index, name));
                result = Copy::Done;
            }
        } else if (kind == Kind::Carriable && carried) {
            // Named by its place in the list, so the member's own name never becomes a path. A
            // number is used again only after a copy that left no file and no entry.
            const QString copy = carryFolder + QLatin1Char('/') + QString::number(carried->size());
            if (!FileUtils::makePrivateFolder(carryFolder, FileUtils::LinkAtFolder::Replace))
                return error(DocumentErrorKind::WriteFailed);
            result = copyMember(index, copy, &budget);
            const int method = compressionOf(m_archive, index);
            // An empty member leaves no file, so it is listed without a path. One skipped for its
            // size is not listed here and is named in skipped instead.
            if (result == Copy::Done)
                carried->append({name, {}, copy, true, method, {}});
            else if (result == Copy::Empty)
                carried->append({name, {}, {}, true, method, {}});
        }
        switch (result) {
        case Copy::Done:
        case Copy::Empty:
            break;
        case Copy::Skipped:
            if (skipped)
                skipped->append(name);
            break;
        case Copy::ReadFailed:
            return error(DocumentErrorKind::CorruptFile);
        case Copy::WriteFailed:
            return error(DocumentErrorKind::WriteFailed);
        case Copy::NoPermission:
            return error(DocumentErrorKind::NoPermission);
        case Copy::NoSpace:
            return noSpace(declared);
        case Copy::OverBudget:
            // The directory understated the members: they need more than the room there was.
            return roomIsSpace ? noSpace(room + 1) : error(DocumentErrorKind::FileTooLarge);
        }
    }
    return {};
}

bool DorelReader::holdsAsStored(const DorelMember &member)
{
    if (!m_archive || member.storedSize < 0 || !DorelFormat::isAcceptedName(member.name))
        return false;
    const zip_int64_t index = zip_name_locate(m_archive, member.name.toUtf8().constData(), ZIP_FL_ENC_RAW);
    if (index < 0 || !isRegularFile(index))
        return false;
    const DorelMember stored = storedMember(index, member.name);
    // The directory's figures are compared first, which spares reading a large member that already
    // differs.
    if (stored.storedSize != member.storedSize || stored.storedCrc != member.storedCrc)
        return false;
    // The library checks the CRC once the last byte is read.
    qint64 total = 0;
    // The sink only counts. A member longer than expected stops as TooLarge, and a shorter one is
    // caught by comparing the total.
    const Read read
        = readBounded(m_archive, index, member.storedSize, m_chunk, [&total](const char *, qint64 size) {
              total += size;
              return true;
          });
    return read == Read::Done && total == member.storedSize;
}

DorelMember DorelReader::storedMember(qint64 index, const QString &name) const
{
    DorelMember member {name, {}, {}};
    member.archivePath = m_path;
    zip_stat_t stat;
    zip_stat_init(&stat);
    const zip_uint64_t wanted = ZIP_STAT_SIZE | ZIP_STAT_CRC;
    // Size and CRC are filled in together or not at all, so a match never rests on one of them
    // alone.
    if (zip_stat_index(m_archive, zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & wanted) == wanted
        && stat.size <= zip_uint64_t(std::numeric_limits<qint64>::max())) {
        member.storedSize = qint64(stat.size);
        member.storedCrc = stat.crc;
    }
    return member;
}

DorelReader::Copy DorelReader::copyMember(qint64 index, const QString &target, qint64 *budget) const
{
    // Matches the whole last part of the path; carried copies have a number there, so they are
    // always read from the archive.
    const bool isCanvas = target.endsWith(QLatin1Char('/') + DorelFormat::canvasJson);
    const qint64 declared = declaredSize(m_archive, index);
    if (declared == 0)
        return Copy::Empty;
    if (declared > DorelFormat::maxMemberBytes)
        return Copy::Skipped;
    QFile file(target);
    // The folder is new: a name already taken there was planted, and is never written through.
    if (!file.open(
            QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return file.error() == QFileDevice::PermissionsError ? Copy::NoPermission : Copy::WriteFailed;
    // Qt reports a full volume as a resource error.
    const auto writeFailure
        = [&file] { return file.error() == QFileDevice::ResourceError ? Copy::NoSpace : Copy::WriteFailed; };
    bool writeFailed = false;
    qint64 written = 0;
    const auto sink = [&file, &writeFailed, &written](const char *data, qint64 size) {
        writeFailed = file.write(data, size) != size;
        written += size;
        return !writeFailed;
    };
    Read read = Read::Done;
    // The tighter of the member's cap and the remaining budget. Which of them applied decides
    // below between skipping one member and ending the whole unpacking.
    const qint64 limit = std::min(DorelFormat::maxMemberBytes, *budget);
    // open() has already read and checked these bytes, so the file gets exactly what passed.
    if (isCanvas)
        sink(m_canvasJson.constData(), m_canvasJson.size());
    else
        read = readBounded(m_archive, index, limit, m_chunk, sink);
    *budget -= written;
    // With 1000 bytes of budget left, a member that yields 1001 is over budget. With at least the
    // full cap left, the same outcome means that the member alone is too large, and it is skipped.
    const bool overBudget = read == Read::TooLarge && limit < DorelFormat::maxMemberBytes;
    // A write error is looked at first, because a refusing sink also makes the read come back as
    // Failed, which would pass for a damaged file. The flush comes last, since buffered bytes may
    // meet a full volume only then.
    const Copy result = writeFailed ? writeFailure()
        : overBudget                ? Copy::OverBudget
        : read == Read::TooLarge    ? Copy::Skipped
        : read == Read::Failed      ? Copy::ReadFailed
        : written == 0              ? Copy::Empty
        : file.flush()              ? Copy::Done
                                    : writeFailure();
    file.close();
    // Partial and empty files are removed, so a member found in the folder is a complete one.
    if (result != Copy::Done)
        file.remove();
    return result;
}
