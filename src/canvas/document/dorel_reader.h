#pragma once

#include "canvas/document/dorel_writer.h"
#include "platform/document_error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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
    // and the "canvas.json" member, which must hold a JSON array.
    DocumentError open();
    // The "canvas.json" bytes that open() read.
    const QByteArray &canvasJson() const { return m_canvasJson; }
    // Writes each accepted member into a fresh folder that the caller discards when this
    // fails, so files need no atomic writes of their own. Members that are
    // not regular files, carry a refused name or are too large are left out and named in
    // skipped; empty members are left out silently. With `carried`, members of names this
    // version does not know are kept instead: each is copied into the folder's carriedFolder
    // under a number and listed with its name, for the next save to write back.
    DocumentError extractTo(
        const QString &folder, QStringList *skipped, QList<DorelMember> *carried = nullptr);

    static inline const QString carriedFolder = QStringLiteral(".carried");

private:
    enum class Copy { Done, Skipped, Empty, ReadFailed, WriteFailed, NoPermission };

    DocumentError checkNames();
    DocumentError readCanvasJson();
    bool isRegularFile(qint64 index) const;
    Copy copyMember(qint64 index, const QString &target) const;

    QString m_path;
    zip *m_archive = nullptr;
    QByteArray m_canvasJson;
};
