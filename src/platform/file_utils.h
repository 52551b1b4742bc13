#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace FileUtils {

// Writes the whole file through a temporary file and a rename; false on any failure,
// in which case the old file is untouched. A symbolic link at the path is replaced by the
// file, never written through.
bool writeAtomically(const QString &path, const QByteArray &data);

// Makes the folder with any missing parents; a symbolic link at the path itself is removed
// first. True when a real folder stands there afterwards.
bool makeOwnFolder(const QString &path);
// The same, then checks the folder belongs to this user and sets its mode to 0700 without
// following a link; false when it cannot be made so.
bool makePrivateFolder(const QString &path);

// Names of the regular files in a folder, links and folders left out; empty when the path
// is not a real folder (a link to one included).
QStringList regularFilesIn(const QString &folder);
// Removes those of the names that are regular files in the folder, never through a link.
void removeRegularFiles(const QString &folder, const QStringList &names);

// Removes a file, a symbolic link or a folder with everything in it, never following a link out
// of the tree; failures are left alone.
void removeEntry(const QString &path);

// The same, except for `keep` when it lies inside the tree: it and the folders leading to it stay.
void removeEntryKeeping(const QString &path, const QString &keep);

// Makes the folder and any missing folders above it; the reason when that fails. A name already
// taken by something else (a file, a link) is a failure, never replaced.
std::optional<QString> makeFolder(const QString &path);

// Lowercase hexadecimal SHA-256.
QString sha256Hex(const QByteArray &data);
// Of a file's bytes, read in pieces; empty when it cannot be read.
QString sha256HexOfFile(const QString &path);

} // namespace FileUtils
