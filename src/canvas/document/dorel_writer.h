#pragma once

#include "platform/document_error.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One member of a package: its bytes, or a file that is read while the package is written.
struct DorelMember
{
    QString name;
    QByteArray data;
    QString sourcePath;
    // A member of a later version's, written back under its own name (DorelFormat::isCarriableName).
    bool carried = false;
    // How the member was stored in the file it came from (a ZIP method); by its name when none.
    int compression = -1;
    // A member too large to unpack: copied as it is from the member of this name in that file.
    QString archivePath {};

    bool operator==(const DorelMember &) const = default;
};

// Packs members, in the order given, into a ZIP file.
class DorelWriter
{
public:
    // Writes a new file at path (replacing whatever is there). A member file or archive that
    // cannot be read, or more members than the format allows, fail the whole write; no partial
    // file is left behind.
    static DocumentError write(const QString &path, const QList<DorelMember> &members);
};
