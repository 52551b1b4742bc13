#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace FileUtils {

// Writes the whole file through a temporary file and a rename; false on any failure,
// in which case the old file is untouched. A symbolic link at the path is replaced by the
// file, never written through. A new file is for this user only (0600); a file replaced keeps
// its mode. Where the file system allows, the bytes go into a file without a name until they
// are complete, so a write cut short leaves nothing behind; else a temporary file named
// "<name>.<random>" may be left, which removeLeftoverTemporaries() clears.
bool writeAtomically(const QString &path, const QByteArray &data);
// The same for a file of one of our folders: refused when the folder itself is a link.
bool writeAtomicallyIn(const QString &folder, const QString &name, const QByteArray &data);
// Writes a new file of that name in the folder, for this user only, in one write; false when
// the name is taken, the folder is a link or the write fails (nothing is left then).
bool writeNewFile(const QString &folder, const QString &name, const QByteArray &data);
// Removes the temporary files that writes of `name` in the folder left when cut short,
// except the names in `keep`.
void removeLeftoverTemporaries(const QString &folder, const QString &name, const QStringList &keep = {});
// The name whose write a temporary file of that name was for; empty when it has not the shape
// of one.
QString temporaryTargetOf(const QString &entry);
// Removes the regular files of the folder open at `folder` that the test takes for leftovers,
// never through a link.
void removeLeftoverTemporariesAt(int folder, const std::function<bool(const QString &)> &isLeftover);

// What a symbolic link at a folder's own name is taken for.
enum class LinkAtFolder {
    // Inside our folders: never ours, so it is replaced by a real folder.
    Replace,
    // At the top of one of our folders, where a user may keep it on another disk or in a
    // synced folder: a link of this user's to a folder of this user's is followed (one
    // pointing nowhere is left alone, and there is no folder); any other is replaced.
    FollowOwn,
};

// Makes the folder with any missing parents; a symbolic link at the path itself is removed
// first, unless `link` says to follow it. True when a folder stands there afterwards. The
// caller always names the rule: a top folder replaced by mistake loses the user's link.
bool makeOwnFolder(const QString &path, LinkAtFolder link);
// The same, then checks the folder belongs to this user and sets its mode to 0700; false
// when it cannot be made so.
bool makePrivateFolder(const QString &path, LinkAtFolder link);

// Takes a regular file's mode down to what its owner had, never following a link.
void restrictToOwner(const QString &path);

// Opens the folder for use with the functions ending in "At": the folder itself, or behind a
// link at its name only as `link` allows; -1 when no such folder is there. The caller closes it.
int openOwnFolder(const QString &path, LinkAtFolder link);
// The names in a folder open at `folder`, "." and ".." left out; empty when it cannot be read.
QList<QByteArray> entryNamesAt(int folder);
// writeAtomically() and writeNewFile() relative to a folder held open: whatever is later
// renamed or linked at the folder's path, the file lands in that very folder.
bool writeAtomicallyAt(int folder, const QString &name, const QByteArray &data);
bool writeNewFileAt(int folder, const QString &name, const QByteArray &data);
// True when a regular file of that name is in the folder, never looking through a link.
bool hasRegularFileAt(int folder, const QString &name);
// Opens for reading a regular file inside the folder open at `folder`, by a path relative to it
// whose every step is taken without following a link; -1 when it is anything else (a pipe
// planted there is never waited on). The caller closes it.
int openRegularFileAt(int folder, const QString &relative);
// The whole of such a file; none when it cannot be read or holds more than `limit` bytes.
std::optional<QByteArray> readFileAt(int folder, const QString &relative, qint64 limit);
// Names of the regular files in the folder open at `folder`, links and folders left out.
QStringList regularFilesAt(int folder);

// Names of the regular files in a folder, links and folders left out; empty when the path
// is not a real folder (a link to one included).
QStringList regularFilesIn(const QString &folder);
// Removes those of the names that are regular files in the folder, never through a link.
void removeRegularFiles(const QString &folder, const QStringList &names);

// Removes a file, a symbolic link or a folder with everything in it, never following a link out
// of the tree, even one swapped in while the tree is walked: every step goes by descriptor from
// the folder above. Links above the entry are followed. Failures are left alone.
void removeEntry(const QString &path);
// The same for the entry of that name in the folder open at `folder`.
void removeEntryAt(int folder, const QString &name);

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
