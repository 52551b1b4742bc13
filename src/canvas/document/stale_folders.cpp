/*
 * Sweeps two folders for entries that no running process needs. remove() lists each folder through
 * a HeldFolder and deletes the entries its name test picks. Temporary entries are judged by name
 * alone; working folders also by the process number in their name, checked against the process
 * table.
 */
#include "canvas/document/stale_folders.h"

#include "platform/held_folder.h"
#include "platform/process_table.h"

#include <QRegularExpression>
#include <functional>

namespace {

const QString workingPrefix = QStringLiteral("canvas-");

// Listed and removed through one descriptor of the folder, so a link swapped in at its name
// meanwhile is never followed.
void removeStale(const HeldFolder &folder, const std::function<bool(const QString &)> &isStale)
{
    for (const QString &name : folder.entries()) {
        if (isStale(name))
            folder.remove(name);
    }
}

} // namespace

namespace StaleFolders {

bool isStaleTemporaryName(const QString &name)
{
    // Anchored at both ends, so a working folder's name such as "canvas-412-" plus a UUID does not
    // match: 412 is not eight hex digits.
    static const QRegularExpression workingCopy(
        QStringLiteral("^canvas-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    return workingCopy.match(name).hasMatch() || name == QLatin1String("TavelkoShare")
        || name == QLatin1String("TavelkoShareItem") || name.startsWith(QLatin1String("tavelko-template-"));
}

// "canvas-412-" plus a UUID gives 412, and "canvas-+7-" plus a UUID gives 7. Empty pieces are
// skipped before counting.
std::optional<qint32> processPart(const QString &name)
{
    const QStringList pieces = name.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    const QString &piece = pieces.at(1);
    const qsizetype digits = piece.startsWith(QLatin1Char('+')) || piece.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (piece.size() == digits)
        return std::nullopt;
    // Checked by hand because toInt() alone would also accept surrounding white space. It still
    // catches overflow: 2147483648 gives none.
    for (qsizetype i = digits; i < piece.size(); ++i) {
        if (piece[i] < QLatin1Char('0') || piece[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint32 value = piece.toInt(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

bool isStaleWorkingFolder(const QString &name, qint64 ownProcess, const ProcessTable &processes)
{
    const auto pid = processPart(name);
    if (!pid)
        return true;
    if (*pid == ownProcess)
        return false;
    return !processes.isRunning(*pid);
}

void remove(
    const QString &temporary, const QString &workingRoot, qint64 ownProcess, const ProcessTable &processes)
{
    removeStale(HeldFolder(temporary, FileUtils::LinkAtFolder::Replace), &isStaleTemporaryName);
    // The working root is a top folder: the user's own link there is followed.
    removeStale(HeldFolder(workingRoot, FileUtils::LinkAtFolder::FollowOwn), [&](const QString &name) {
        // The prefix must be tested too, since isStaleWorkingFolder() calls every name without a
        // process number stale: an entry named "notes" would otherwise be removed.
        return name.startsWith(workingPrefix) && isStaleWorkingFolder(name, ownProcess, processes);
    });
}

} // namespace StaleFolders
