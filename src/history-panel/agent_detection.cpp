/*
 * Decides from one snapshot of the process table whether a coding assistant runs below a terminal
 * process. A first pass over the snapshot looks for remote-login clients under the terminal and
 * ends the search if it finds one; a second tests the remaining descendants by name, then
 * executable path, then arguments. Ancestry is found by climbing parent links from each candidate.
 */
#include "history-panel/agent_detection.h"

#include "platform/platform.h"
#include "platform/process_table.h"

#include <QHash>
#include <QSet>

namespace {

const QStringList agentCLINames
    = {QStringLiteral("claude"), QStringLiteral("codex"), QStringLiteral("gemini")};

const QSet<QString> &remoteLoginNames()
{
    static const QSet<QString> names = {QStringLiteral("ssh"), QStringLiteral("mosh"),
        QStringLiteral("mosh-client"), QStringLiteral("et"), QStringLiteral("autossh")};
    return names;
}

const QSet<QString> &shellNames()
{
    static const QSet<QString> names
        = {QStringLiteral("login"), QStringLiteral("zsh"), QStringLiteral("-zsh"), QStringLiteral("bash"),
            QStringLiteral("-bash"), QStringLiteral("fish"), QStringLiteral("sh")};
    return names;
}

struct Snapshot
{
    QHash<qint32, qint32> parents;
    QHash<qint32, QString> names;
};

// Climbs from pid towards the root and tells whether the terminal is met on the way. A missing
// parent or one below 2 ends the climb, and the step limit ends it even if the recorded links form
// a loop.
bool reachesTerminal(const Snapshot &table, qint32 pid, qint32 terminal, bool isITerm2)
{
    qint32 current = pid;
    for (int step = 0; step < AgentDetection::walkLimit; ++step) {
        const auto parent = table.parents.find(current);
        if (parent == table.parents.end() || *parent < 2)
            return false;
        // For iTerm2, an ancestor whose name starts with iTermServer counts as the terminal too,
        // whatever its pid.
        if (*parent == terminal
            || (isITerm2 && table.names.value(*parent).startsWith(QLatin1String("iTermServer"))))
            return true;
        current = *parent;
    }
    return false;
}

} // namespace

bool agentRunsUnderTerminal(qint32 pid, bool isITerm2)
{
    const ProcessTable *processes = platform().processes;
    const std::optional<QList<ProcessEntry>> entries = processes ? processes->snapshot() : std::nullopt;
    if (!entries || entries->isEmpty())
        return false;
    Snapshot table;
    for (const ProcessEntry &entry : *entries) {
        table.parents.insert(entry.pid, entry.parent);
        table.names.insert(entry.pid, entry.name);
    }
    // A remote login in the terminal means the assistant, if any, runs elsewhere.
    for (auto it = table.names.cbegin(); it != table.names.cend(); ++it) {
        if (it.key() != pid && remoteLoginNames().contains(it.value())
            && reachesTerminal(table, it.key(), pid, isITerm2))
            return false;
    }
    for (auto it = table.names.cbegin(); it != table.names.cend(); ++it) {
        if (it.key() == pid || it.key() < 2 || shellNames().contains(it.value()))
            continue;
        // Ancestry needs only the snapshot, so it is tested first; isAgentCLI may query the
        // platform for the path and the arguments.
        if (reachesTerminal(table, it.key(), pid, isITerm2) && isAgentCLI(it.key(), it.value()))
            return true;
    }
    return false;
}

// Goes from the cheapest evidence to the dearest. It uses the platform's process table without a
// null check, which agentRunsUnderTerminal has made before calling.
bool isAgentCLI(qint32 pid, const QString &name)
{
    if (agentCLINames.contains(name.toLower()))
        return true;
    if (const std::optional<QString> path = platform().processes->executablePath(pid);
        path && !path->isEmpty()) {
        for (QString part : path->toLower().split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            // Whole path components are compared, first as they are and then without "-cli":
            // "/opt/gemini-cli/bin/run" matches through "gemini-cli", while "/opt/geminis/run"
            // does not.
            if (agentCLINames.contains(part) || agentCLINames.contains(part.remove(QLatin1String("-cli"))))
                return true;
        }
    }
    // Under these script runtimes the process name does not tell which program runs, so the
    // arguments decide, as in "node /usr/local/bin/codex".
    if (name != QLatin1String("node") && name != QLatin1String("bun"))
        return false;
    const std::optional<QString> arguments = processArguments(pid);
    if (!arguments)
        return false;
    const QString text = arguments->toLower();
    if (text.contains(QLatin1String("@anthropic-ai/claude-code")))
        return true;
    for (const QString &agent : agentCLINames) {
        if (text.contains(QLatin1Char('/') + agent) || text.contains(agent + QLatin1String("-cli")))
            return true;
    }
    return false;
}

std::optional<QString> processArguments(qint32 pid)
{
    // One byte past the limit tells an area that is too large from one that just fits.
    std::optional<QByteArray> bytes
        = platform().processes->arguments(pid, AgentDetection::argumentsLimit + 1);
    if (!bytes || bytes->isEmpty() || bytes->size() > AgentDetection::argumentsLimit)
        return std::nullopt;
    bytes->replace('\0', ' ');
    return QString::fromUtf8(*bytes);
}
