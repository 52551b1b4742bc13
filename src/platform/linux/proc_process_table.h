#pragma once

#include "platform/process_table.h"

// The process table from /proc (or another folder laid out like it).
class ProcProcessTable : public ProcessTable
{
public:
    explicit ProcProcessTable(QString root = QStringLiteral("/proc"));

    std::optional<QList<ProcessEntry>> snapshot() const override;
    std::optional<QString> executablePath(qint32 pid) const override;
    std::optional<QByteArray> arguments(qint32 pid, qint64 limit) const override;
    bool isRunning(qint32 pid) const override;

    // The pid, parent and short name of one "stat" line; none when it is malformed.
    static std::optional<ProcessEntry> parseStat(const QByteArray &line);

private:
    QString m_root;
};
