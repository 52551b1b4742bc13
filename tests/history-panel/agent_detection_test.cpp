/*
 * Builds small process trees in a fake table and checks when a command-line assistant counts as
 * running under a given terminal. The fixture lays down a root process, a terminal and a shell;
 * tests hang processes below them and ask agentRunsUnderTerminal, or ask isAgentCLI and
 * processArguments about pid 200 directly. These functions take no table: they reach the fake one
 * through the platform the fixture holds, so a change to it shows in the next call.
 */
#include "history-panel/agent_detection.h"
#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>

namespace {

constexpr qint32 terminal = 100;
constexpr qint32 shell = 101;

class AgentDetectionTest : public ::testing::Test
{
protected:
    AgentDetectionTest()
    {
        table.add(1, 0, QStringLiteral("systemd"));
        table.add(terminal, 1, QStringLiteral("gnome-terminal-"));
        table.add(shell, terminal, QStringLiteral("bash"));
    }

    FakePlatform fake;
    // A reference into fake, so fake must stay declared above it.
    FakeProcessTable &table = fake.fakeProcesses;
};

} // namespace

TEST_F(AgentDetectionTest, AssistantUnderAShellAndRemoteLogins)
{
    EXPECT_FALSE(agentRunsUnderTerminal(terminal, false));
    table.add(200, shell, QStringLiteral("claude"));
    EXPECT_TRUE(agentRunsUnderTerminal(terminal, false));

    // ssh in another tab of the same terminal: the paste may go to the remote side.
    table.add(102, terminal, QStringLiteral("zsh"));
    // This ssh outweighs the assistant still running in the first tab.
    table.add(300, 102, QStringLiteral("ssh"));
    EXPECT_FALSE(agentRunsUnderTerminal(terminal, false));

    // The same ssh under another terminal does not count.
    table.processes.last().parent = 1;
    // last() was the ssh just added; under pid 1 it has left this terminal's tree, and the
    // assistant decides again.
    EXPECT_TRUE(agentRunsUnderTerminal(terminal, false));
}

TEST_F(AgentDetectionTest, ProcessesOfOtherTerminalsAndShellsAreNotProbed)
{
    // A child of pid 1, so outside the terminal's tree.
    table.add(500, 1, QStringLiteral("claude"));
    EXPECT_FALSE(agentRunsUnderTerminal(terminal, false));
    // A shell's own name or path never counts, only what runs under it.
    table.paths.insert(shell, QStringLiteral("/opt/claude/bin/bash"));
    EXPECT_FALSE(agentRunsUnderTerminal(terminal, false));
    table.add(501, shell, QStringLiteral("vim"));
    table.paths.insert(501, QStringLiteral("/opt/claude/bin/vim"));
    // The name vim tells nothing; the claude folder in its path is enough, as it runs under the
    // shell.
    EXPECT_TRUE(agentRunsUnderTerminal(terminal, false));
}

TEST_F(AgentDetectionTest, ExecutablePathsAndArguments)
{
    struct Case
    {
        QString name;
        std::optional<QString> path;
        std::optional<QByteArray> arguments;
        bool agent;
    };
    // The length is given because a plain C string would end at the first zero byte: 4 for node, 1
    // zero, 45 for the path and 1 closing zero make 51.
    const QByteArray codexArguments("node\0/usr/lib/node_modules/@openai/codex/bin/codex\0", 51);
    const Case cases[] = {
        {QStringLiteral("node"), std::nullopt, codexArguments, true},
        {QStringLiteral("node"), std::nullopt, QByteArray("node\0/x/gemini-cli/index.js", 27), true},
        {QStringLiteral("bun"), std::nullopt, QByteArray("bun\0@anthropic-ai/claude-code", 29), true},
        {QStringLiteral("node"), std::nullopt, QByteArray("node\0server.js", 14), false},
        // Only the exact short names are probed through their arguments.
        {QStringLiteral("Node"), std::nullopt, codexArguments, false},
        {QStringLiteral("node"), std::nullopt, std::nullopt, false},
        {QStringLiteral("tool"), QStringLiteral("/home/u/Claude-CLI/tool"), std::nullopt, true},
        {QStringLiteral("tool"), QStringLiteral("/home/u/CODEX/tool"), std::nullopt, true},
        {QStringLiteral("tool"), QStringLiteral("/home/u/claudette/tool"), std::nullopt, false},
        {QStringLiteral("Gemini"), std::nullopt, std::nullopt, true},
    };
    for (const Case &c : cases) {
        // The cases share pid 200, so what one left behind could decide the next.
        table.paths.clear();
        table.argumentBytes.clear();
        if (c.path)
            table.paths.insert(200, *c.path);
        if (c.arguments)
            table.argumentBytes.insert(200, *c.arguments);
        EXPECT_EQ(isAgentCLI(200, c.name), c.agent)
            << c.name.toStdString() << ' ' << c.path.value_or(QString()).toStdString();
    }
}

TEST_F(AgentDetectionTest, ArgumentAreaLimit)
{
    // 999'999 bytes are still accepted. Replacing 8 bytes by 8 keeps that size, and the two zeros
    // come back as spaces.
    QByteArray large(999'999, 'a');
    large.replace(0, 8, QByteArray("/codex\0\0", 8));
    table.argumentBytes.insert(200, large);
    const std::optional<QString> text = processArguments(200);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->startsWith(QLatin1String("/codex  ")));
    // One byte more, 1'000'000, and the whole area is refused, so isAgentCLI does not see the
    // /codex at its front either.
    large.append('a');
    table.argumentBytes.insert(200, large);
    EXPECT_FALSE(processArguments(200).has_value());
    EXPECT_FALSE(isAgentCLI(200, QStringLiteral("node")));
    // An empty area gives no value rather than an empty text.
    table.argumentBytes.insert(200, QByteArray());
    EXPECT_FALSE(processArguments(200).has_value());
}

TEST_F(AgentDetectionTest, WalkDepthAndITerm2Servers)
{
    // A chain of 70 processes below the shell: the assistant at its end is out of reach.
    qint32 parent = shell;
    for (qint32 pid = 1000; pid < 1070; ++pid) {
        table.add(pid, parent, QStringLiteral("make"));
        parent = pid;
    }
    table.add(2000, parent, QStringLiteral("claude"));
    // Following parents from 2000 takes 70 steps to pid 1000, 71 to the shell and 72 to the
    // terminal.
    EXPECT_FALSE(agentRunsUnderTerminal(terminal, false));
    // Within 64 steps it is found.
    table.processes.last().parent = 1060;
    // From 2000 by way of 1060 it is 61 steps to pid 1000 and 63 to the terminal.
    EXPECT_TRUE(agentRunsUnderTerminal(terminal, false));

    // iTerm2 runs its shells under a server process, not under the application.
    table.add(3000, 1, QStringLiteral("iTermServer-3.5"));
    table.add(3001, 3000, QStringLiteral("codex"));
    // Left in, the assistant found above would make both calls below answer yes.
    table.processes.removeIf([](const ProcessEntry &entry) { return entry.pid == 2000; });
    EXPECT_TRUE(agentRunsUnderTerminal(terminal, true));
    EXPECT_FALSE(agentRunsUnderTerminal(terminal, false));
}

TEST_F(AgentDetectionTest, UnreadableTableMeansNo)
{
    table.add(200, shell, QStringLiteral("claude"));
    // The same tree answered yes in the first test, so the no comes from the table alone.
    table.readable = false;
    EXPECT_FALSE(agentRunsUnderTerminal(terminal, false));
}
