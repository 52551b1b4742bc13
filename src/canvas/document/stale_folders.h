#pragma once

#include <QString>
#include <optional>

class ProcessTable;

// The start-up sweep of what earlier runs left behind.
namespace StaleFolders {

// In this user's temporary folder: share copies, template-preview scratch folders and
// "canvas-" + upper-case UUID folders.
bool isStaleTemporaryName(const QString &name);

// The process part of a working folder's name ("canvas-<pid>-<UUID>"): the second piece
// between dashes, a signed 32-bit decimal; none when it does not parse.
std::optional<qint32> processPart(const QString &name);

// Whether a "canvas-" working folder belongs to no live run: its process part does not
// parse, names no process (0 or less) or a process that is gone. Folders of this run stay.
bool isStaleWorkingFolder(const QString &name, qint64 ownProcess, const ProcessTable &processes);

// Removes both kinds; a symbolic link is unlinked, never followed. Errors are skipped.
void remove(
    const QString &temporary, const QString &workingRoot, qint64 ownProcess, const ProcessTable &processes);

} // namespace StaleFolders
