#pragma once

#include "platform/document_error.h"
#include "platform/held_folder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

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
    // A member too large to unpack: copied as it is from the member of this name in that file,
    // when that member still has the size and CRC it had when the file was opened.
    QString archivePath {};
    qint64 storedSize = -1;
    quint32 storedCrc = 0;
    // With a folder, `sourcePath` is relative to it, and the file is read through it, never
    // through a link at or inside the folder.
    std::shared_ptr<const HeldFolder> sourceFolder {};

    // A member the document carries for a later version or from its file: a save leaves it out
    // when it cannot be found as it was, rather than fail.
    bool isOptional() const { return carried || !archivePath.isEmpty(); }

    bool operator==(const DorelMember &) const = default;
};

// Packs members, in the order given, into a ZIP file.
class DorelWriter
{
public:
    // Writes a new file at path (replacing whatever is there). A member file that cannot be
    // read, or more members than the format allows, fail the whole write; no partial file is
    // left behind. Optional members that cannot be read, or that changed in the file they are
    // copied from, are left out and named in leftOut.
    static DocumentError write(
        const QString &path, const QList<DorelMember> &members, QStringList *leftOut = nullptr);
    // Whether the file a member too large to unpack is copied from still holds it as it was, by
    // what that file's directory says.
    static bool holdsAsStored(const DorelMember &member);
};
