#include "platform/linux/proc_process_table.h"

#include <csignal>

#include <QDir>
#include <QFile>
#include <QFileInfo>

ProcProcessTable::ProcProcessTable(QString root)
    : m_root(std::move(root))
{
}

std::optional<ProcessEntry> ProcProcessTable::parseStat(const QByteArray &line)
{
    // "pid (name) state ppid ...": the name may itself hold spaces and parentheses, so it
    // ends at the last ")".
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    if (open <= 0 || close < open)
        return std::nullopt;
    bool pidOk = false;
    const qint32 pid = line.left(open).trimmed().toInt(&pidOk);
    const QList<QByteArray> rest = line.mid(close + 1).simplified().split(' ');
    bool parentOk = false;
    const qint32 parent = rest.size() >= 2 ? rest.at(1).toInt(&parentOk) : 0;
    if (!pidOk || !parentOk)
        return std::nullopt;
    return ProcessEntry {pid, parent, QString::fromUtf8(line.mid(open + 1, close - open - 1))};
}

std::optional<QList<ProcessEntry>> ProcProcessTable::snapshot() const
{
    const QDir root(m_root);
    if (!root.exists())
        return std::nullopt;
    QList<ProcessEntry> entries;
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        name.toInt(&numeric);
        if (!numeric)
            continue;
        // A process may end between the listing and the read: it is simply left out.
        QFile stat(root.filePath(name) + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        if (const std::optional<ProcessEntry> entry = parseStat(stat.read(4096)))
            entries.append(*entry);
    }
    return entries;
}

std::optional<QString> ProcProcessTable::executablePath(qint32 pid) const
{
    const QString target = QFileInfo(QStringLiteral("%1/%2/exe").arg(m_root).arg(pid)).symLinkTarget();
    if (target.isEmpty())
        return std::nullopt;
    return target;
}

std::optional<QByteArray> ProcProcessTable::arguments(qint32 pid, qint64 limit) const
{
    QFile file(QStringLiteral("%1/%2/cmdline").arg(m_root).arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // /proc files report no size: read up to the limit.
    return file.read(limit);
}

bool ProcProcessTable::isRunning(qint32 pid) const
{
    // kill() with 0 or a negative id signals a whole group and would succeed.
    if (pid <= 0)
        return false;
    return ::kill(pid, 0) == 0;
}
