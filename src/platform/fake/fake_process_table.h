/*
 * Answers process queries from three separate tables that a test fills. An entry in one implies
 * nothing in the others, so a listed pid may have no path or arguments.
 */
#pragma once

#include "platform/process_table.h"

#include <QHash>
#include <algorithm>

class FakeProcessTable : public ProcessTable
{
public:
    QList<ProcessEntry> processes;
    QHash<qint32, QString> paths;
    QHash<qint32, QByteArray> argumentBytes;
    /* Affects snapshot() alone: when false, isRunning() still searches the list. */
    bool readable = true;
    mutable int argumentReads = 0;

    void add(qint32 pid, qint32 parent, const QString &name) { processes.append({pid, parent, name}); }

    bool isRunning(qint32 pid) const override
    {
        /* Zero and negative pids count as not running, even when listed. */
        return pid > 0 && std::any_of(processes.begin(), processes.end(), [pid](const ProcessEntry &e) {
            return e.pid == pid;
        });
    }
    std::optional<QList<ProcessEntry>> snapshot() const override
    {
        return readable ? std::optional(processes) : std::nullopt;
    }
    std::optional<QString> executablePath(qint32 pid) const override
    {
        const auto found = paths.find(pid);
        return found == paths.end() ? std::nullopt : std::optional(*found);
    }
    std::optional<QByteArray> arguments(qint32 pid, qint64 limit) const override
    {
        const auto found = argumentBytes.find(pid);
        if (found == argumentBytes.end())
            return std::nullopt;
        /* Counts successful lookups only; an unknown pid has already returned. */
        ++argumentReads;
        return found->left(limit);
    }
};
