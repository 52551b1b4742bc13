#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace FileUtils {

// Writes the whole file through a temporary file and a rename; false on any failure,
// in which case the old file is untouched.
bool writeAtomically(const QString &path, const QByteArray &data);

// Removes a file, a symbolic link or a folder with everything in it, never following a link out
// of the tree; failures are left alone.
void removeEntry(const QString &path);

// Makes the folder and any missing folders above it; the reason when that fails. A name already
// taken by something else (a file, a link) is a failure, never replaced.
std::optional<QString> makeFolder(const QString &path);

// Lowercase hexadecimal SHA-256.
QString sha256Hex(const QByteArray &data);
// Of a file's bytes, read in pieces; empty when it cannot be read.
QString sha256HexOfFile(const QString &path);

} // namespace FileUtils
