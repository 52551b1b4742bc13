#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// One process of the table: its id, its parent's id and its short name (as the kernel
// truncates it).
struct ProcessEntry
{
    qint32 pid = 0;
    qint32 parent = 0;
    QString name;

    bool operator==(const ProcessEntry &) const = default;
};

// The processes of the system. Any thread; every call reads afresh.
class ProcessTable
{
public:
    virtual ~ProcessTable() = default;
    // Every process; none when the table cannot be read.
    virtual std::optional<QList<ProcessEntry>> snapshot() const = 0;
    // The executable's path; none for a process that is gone or hidden from us.
    virtual std::optional<QString> executablePath(qint32 pid) const = 0;
    // The raw argument bytes (zero-separated), at most limit bytes of them; none when unreadable.
    virtual std::optional<QByteArray> arguments(qint32 pid, qint64 limit) const = 0;
    // Whether a process of this id that we may signal exists now (another user's does not
    // count: it cannot be an earlier run of ours). Only positive ids name a process.
    virtual bool isRunning(qint32 pid) const = 0;
};
