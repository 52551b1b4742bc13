#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace Glimmerel {

// Finds one member of a ZIP file and reads just that member. The file is read through
// plain positioned reads, never mapped, so a file that shrinks meanwhile only fails.
class PreviewArchive
{
public:
    // Files outside 1 ... 419,430,399 bytes are refused before any byte is read.
    static constexpr qint64 maxFileBytes = 419'430'399;

    // The bytes of the member named name, when the file is a well-formed ZIP holding
    // exactly one such regular-file member of at most maxMemberBytes.
    static std::optional<QByteArray> readMember(
        const QString &path, const QString &name, qint64 maxMemberBytes);
};

} // namespace Glimmerel
