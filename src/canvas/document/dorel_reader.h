#pragma once

#include "canvas/document/dorel_writer.h"
#include "platform/document_error.h"
#include "platform/held_file.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

struct zip;

// Reads a package file within the format's limits. Sizes in the ZIP directory decide early
// refusals but are never trusted: every member is read with a bound.
class DorelReader
{
public:
    explicit DorelReader(QString path);
    ~DorelReader();
    DorelReader(const DorelReader &) = delete;
    DorelReader &operator=(const DorelReader &) = delete;

    // Checks the file as a whole: its size, the container, the member count, duplicate names
    // and the "canvas.json" member, which must hold a JSON array. The file is held open from
    // here on, and all of it is read from what was opened, whatever happens at its path.
    DocumentError open();
    // The file open() opened, for a save to copy members from later.
    std::shared_ptr<const HeldFile> heldFile() const { return m_held; }
    // Whether the file holds a member too large to unpack as it was stored where it came from:
    // an accepted name, a regular file, the same size and CRC, and bytes that bear them out when
    // read through within that size, whatever the directory claims.
    bool holdsAsStored(const DorelMember &member);
    // The "canvas.json" bytes that open() read.
    const QByteArray &canvasJson() const { return m_canvasJson; }
    // Writes each accepted member into a fresh folder that the caller discards when this
    // fails, so files need no atomic writes of their own. Members that are
    // not regular files, carry a refused name or are too large are left out and named in
    // skipped; empty members are left out silently. With `carried`, members of names this
    // version does not know are kept instead: each is copied into the folder's carriedFolder
    // under a number and listed with its name and compression, for the next save to write
    // back; and members too large to unpack are listed to be copied from this file as they are.
    // What is written in all may not exceed `budget` bytes (the file is then too large),
    // whatever the directory claims, nor leave the volume with less than a margin of it when
    // `available` bytes are free there (-1: unknown), which refuses the open as out of space.
    DocumentError extractTo(const QString &folder, QStringList *skipped,
        QList<DorelMember> *carried = nullptr, qint64 budget = maxExtractedBytes, qint64 available = -1);

    // What one open may write at most.
    static constexpr qint64 maxExtractedBytes = 2LL * 1024 * 1024 * 1024;
    // The room kept free beyond what an open writes: in proportion to it, so that a small
    // canvas opens on a nearly full disk, and capped.
    static constexpr qint64 maxFreeSpaceMargin = 64LL * 1024 * 1024;
    static qint64 freeSpaceMargin(qint64 written);
    // The free space an open that writes `written` bytes needs.
    static qint64 spaceNeeded(qint64 written) { return written + freeSpaceMargin(written); }

    static inline const QString carriedFolder = QStringLiteral(".carried");

private:
    enum class Copy { Done, Skipped, Empty, ReadFailed, WriteFailed, NoPermission, NoSpace, OverBudget };

    DocumentError checkNames();
    // Where a member goes: into the folder, among the carried copies, or nowhere.
    enum class Kind { Accepted, Carriable, Refused };
    Kind kindOf(qint64 index, const QString &name) const;
    qint64 declaredTotal(bool carrying) const;
    DocumentError readCanvasJson();
    bool isRegularFile(qint64 index) const;
    Copy copyMember(qint64 index, const QString &target, qint64 *budget) const;
    // A member left in the file, with what its directory entry says it holds.
    DorelMember storedMember(qint64 index, const QString &name) const;

    QString m_path;
    std::shared_ptr<const HeldFile> m_held;
    zip *m_archive = nullptr;
    QByteArray m_canvasJson;
    // What every member is read through; reused, so it belongs to no state a caller sees.
    mutable QByteArray m_chunk;
};
