#include "canvas/document/dorel_writer.h"

#include "canvas/document/dorel_format.h"

#include <QFile>
#include <zip.h>

namespace {

bool isJsonMember(const QString &name)
{
    return name.endsWith(QStringLiteral(".json"));
}

zip_source_t *sourceOf(zip_t *archive, const DorelMember &member)
{
    if (!member.sourcePath.isEmpty())
        return zip_source_file(archive, QFile::encodeName(member.sourcePath).constData(), 0, 0);
    return zip_source_buffer(archive, member.data.constData(), zip_uint64_t(member.data.size()), 0);
}

bool addMember(zip_t *archive, const DorelMember &member)
{
    zip_source_t *source = sourceOf(archive, member);
    if (!source)
        return false;
    const zip_int64_t index = zip_file_add(
        archive, member.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    const zip_int32_t method = isJsonMember(member.name) ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
    return zip_set_file_compression(archive, zip_uint64_t(index), method, 0) == 0;
}

} // namespace

DocumentError DorelWriter::write(const QString &path, const QList<DorelMember> &members)
{
    const DocumentError failed = DocumentError::of(DocumentErrorKind::WriteFailed);
    // An empty archive would leave no file at all.
    if (members.isEmpty())
        return failed;
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return failed;
    for (const DorelMember &member : members) {
        if (!DorelFormat::isAcceptedName(member.name) || !addMember(archive, member)) {
            zip_discard(archive);
            return failed;
        }
    }
    // The library writes a temporary file and renames it only when every member was read.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return failed;
    }
    return {};
}
