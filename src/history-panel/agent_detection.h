#pragma once

#include <QString>
#include <optional>

// Whether a command-line coding assistant runs among the descendants of the terminal
// process, and no remote-login client does. Read afresh from the process table on every
// call; any thread.
bool agentRunsUnderTerminal(qint32 pid, bool isITerm2);
bool isAgentCLI(qint32 pid, const QString &name);
// The process's argument text with zero bytes as spaces; none when unreadable, empty or
// larger than the limit.
std::optional<QString> processArguments(qint32 pid);

namespace AgentDetection {
constexpr int walkLimit = 64;
constexpr qint64 argumentsLimit = 999'999;
} // namespace AgentDetection
