#include "canvas/document/stale_folders.h"

#include "platform/file_utils.h"
#include "platform/process_table.h"

#include <QDir>
#include <QRegularExpression>

namespace {

const QString workingPrefix = QStringLiteral("canvas-");

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

namespace StaleFolders {

bool isStaleTemporaryName(const QString &name)
{
    static const QRegularExpression workingCopy(
        QStringLiteral("^canvas-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    return workingCopy.match(name).hasMatch() || name == QLatin1String("TavelkoShare")
        || name == QLatin1String("TavelkoShareItem") || name.startsWith(QLatin1String("tavelko-template-"));
}

std::optional<qint32> processPart(const QString &name)
{
    const QStringList pieces = name.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    const QString &piece = pieces.at(1);
    const qsizetype digits = piece.startsWith(QLatin1Char('+')) || piece.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (piece.size() == digits)
        return std::nullopt;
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
    for (const QString &name : entries(temporary)) {
        if (isStaleTemporaryName(name))
            FileUtils::removeEntry(temporary + QLatin1Char('/') + name);
    }
    for (const QString &name : entries(workingRoot)) {
        if (name.startsWith(workingPrefix) && isStaleWorkingFolder(name, ownProcess, processes))
            FileUtils::removeEntry(workingRoot + QLatin1Char('/') + name);
    }
}

} // namespace StaleFolders
