/*
 * Follows the ZIP structure from its end: findDirectory locates the end record, findEntry walks
 * the central directory it names, and readMember goes on to the local header and the member's
 * bytes. Sizes, method and checksum are taken from the central directory; the local header only
 * tells where the data starts. A failed step gives nullopt, with no partial result.
 */
#include "preview_archive.h"

#include <QFile>
#include <sys/stat.h>
#include <zlib.h>

namespace Glimmerel {

namespace {

constexpr quint32 endSignature = 0x06054b50;
constexpr quint32 centralSignature = 0x02014b50;
constexpr quint32 localSignature = 0x04034b50;
constexpr qint64 endRecordBytes = 22;
constexpr qint64 maxCommentBytes = 0xffff;
constexpr qint64 centralHeaderBytes = 46;
constexpr qint64 localHeaderBytes = 30;
// The application writes at most 20,000 members; their directory fits well inside this.
constexpr qint64 maxDirectoryBytes = 16 << 20;
constexpr quint8 unixSystem = 3;

// Joins the bytes in little-endian order whatever the host uses. The position is not checked here,
// so callers must first know that the bytes exist.
quint16 u16(const QByteArray &data, qint64 at)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData() + at);
    return quint16(p[0] | (p[1] << 8));
}

// The low half comes first: bytes 50 4b 05 06 give 0x4b50 and 0x0605, hence 0x06054b50.
quint32 u32(const QByteArray &data, qint64 at)
{
    return quint32(u16(data, at)) | (quint32(u16(data, at + 2)) << 16);
}

std::optional<QByteArray> readAt(QFile &file, qint64 offset, qint64 size)
{
    if (offset < 0 || size < 0 || !file.seek(offset))
        return std::nullopt;
    QByteArray data = file.read(size);
    // A short read means the range runs past the end of the file or the read failed, and both
    // count as failure.
    if (data.size() != size)
        return std::nullopt;
    return data;
}

struct Entry
{
    quint16 flags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    qint64 compressedSize = 0;
    qint64 size = 0;
    qint64 localOffset = 0;
};

struct Directory
{
    qint64 offset = 0;
    qint64 size = 0;
    int count = 0;
};

std::optional<Directory> findDirectory(QFile &file, qint64 fileSize)
{
    // The end record may be followed by a comment, so it lies within the last 22 + 65,535 = 65,557
    // bytes. In a shorter file the tail is the whole file.
    const qint64 tailSize = std::min(fileSize, endRecordBytes + maxCommentBytes);
    const auto tail = readAt(file, fileSize - tailSize, tailSize);
    if (!tail)
        return std::nullopt;
    for (qint64 at = tailSize - endRecordBytes; at >= 0; --at) {
        // The comment length must reach exactly to the end of the file, which rules out most
        // chance signatures inside a comment. Below 22 bytes the loop does not run at all.
        if (u32(*tail, at) != endSignature || at + endRecordBytes + u16(*tail, at + 20) != tailSize)
            continue;
        Directory directory {u32(*tail, at + 16), u32(*tail, at + 12), u16(*tail, at + 10)};
        // Turns the position in the tail into one in the file: with 100,000 bytes the tail starts
        // at 34,443, so a record at 65,535 lies at 99,978. The directory must end at or before it.
        const qint64 endOffset = fileSize - tailSize + at;
        if (directory.size > maxDirectoryBytes || directory.offset + directory.size > endOffset)
            return std::nullopt;
        return directory;
    }
    return std::nullopt;
}

bool isRegularFile(quint16 madeBy, quint32 attributes)
{
    if ((madeBy >> 8) != unixSystem)
        return true;
    // For Unix entries the upper 16 bits hold the file mode. A mode without type bits is accepted;
    // a link or a directory is not.
    const quint32 type = (attributes >> 16) & S_IFMT;
    return type == 0 || type == S_IFREG;
}

std::optional<Entry> findEntry(const QByteArray &directory, int count, const QByteArray &name)
{
    std::optional<Entry> found;
    qint64 at = 0;
    for (int i = 0; i < count; ++i) {
        // The length test comes first, because the signature and the fields below are read without
        // bounds checks.
        if (at + centralHeaderBytes > directory.size() || u32(directory, at) != centralSignature)
            return std::nullopt;
        const qint64 nameSize = u16(directory, at + 28);
        // The name, extra field and comment follow the fixed header, so an entry named
        // "preview.png" with neither of the others takes 46 + 11 = 57 bytes.
        const qint64 next
            = at + centralHeaderBytes + nameSize + u16(directory, at + 30) + u16(directory, at + 32);
        if (next > directory.size())
            return std::nullopt;
        if (directory.mid(at + centralHeaderBytes, nameSize) == name) {
            // Two members of one name make the file ambiguous.
            if (found || !isRegularFile(u16(directory, at + 4), u32(directory, at + 38)))
                return std::nullopt;
            found = Entry {u16(directory, at + 8), u16(directory, at + 10), u32(directory, at + 16),
                u32(directory, at + 20), u32(directory, at + 24), u32(directory, at + 42)};
        }
        at = next;
    }
    return found;
}

std::optional<QByteArray> inflateRaw(const QByteArray &input, qint64 size)
{
    QByteArray output(size, Qt::Uninitialized);
    z_stream stream {};
    // Negative window bits select raw deflate data, which is how ZIP stores it, without a zlib
    // header.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    stream.avail_in = uInt(input.size());
    stream.next_out = reinterpret_cast<Bytef *>(output.data());
    stream.avail_out = uInt(output.size());
    const int result = inflate(&stream, Z_FINISH);
    // A stream longer than the declared size runs out of room before its end, and a shorter one
    // ends with too few bytes; both are refused.
    const bool complete = result == Z_STREAM_END && stream.total_out == uLong(size);
    inflateEnd(&stream);
    if (!complete)
        return std::nullopt;
    return output;
}

} // namespace

std::optional<QByteArray> PreviewArchive::readMember(
    const QString &path, const QString &name, qint64 maxMemberBytes)
{
    QFile file(path);
    const qint64 fileSize = file.size();
    // One unsigned comparison covers both ends: an empty file wraps to the largest value.
    if (quint64(fileSize - 1) >= quint64(maxFileBytes))
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto directory = findDirectory(file, fileSize);
    if (!directory)
        return std::nullopt;
    const auto listing = readAt(file, directory->offset, directory->size);
    if (!listing)
        return std::nullopt;
    const auto entry = findEntry(*listing, directory->count, name.toUtf8());
    constexpr quint16 encrypted = 1;
    // The size limit is tested before inflateRaw allocates a buffer of that size.
    if (!entry || (entry->flags & encrypted) || entry->size > maxMemberBytes
        || entry->compressedSize > fileSize)
        return std::nullopt;
    const auto local = readAt(file, entry->localOffset, localHeaderBytes);
    if (!local || u32(*local, 0) != localSignature)
        return std::nullopt;
    // The local name and extra field can differ in length from the directory's, so their lengths
    // are read here.
    const qint64 dataOffset = entry->localOffset + localHeaderBytes + u16(*local, 26) + u16(*local, 28);
    if (dataOffset + entry->compressedSize > directory->offset)
        return std::nullopt;
    auto data = readAt(file, dataOffset, entry->compressedSize);
    if (!data)
        return std::nullopt;
    // Method 0 is stored data, whose two sizes must agree; other methods are refused.
    if (entry->method == Z_DEFLATED)
        data = inflateRaw(*data, entry->size);
    else if (entry->method != 0 || entry->compressedSize != entry->size)
        return std::nullopt;
    if (!data
        || crc32(0, reinterpret_cast<const Bytef *>(data->constData()), uInt(data->size())) != entry->crc)
        return std::nullopt;
    return data;
}

} // namespace Glimmerel
