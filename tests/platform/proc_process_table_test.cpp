/*
 * Checks how process entries are read from a folder laid out like /proc. First the stat line
 * parser is tried alone, then a small made-up folder is read through snapshot(), executablePath()
 * and arguments(), and last the test process looks itself up in the real table. Data that is
 * absent or malformed must come back as an empty optional, not as a guess.
 */
#include "platform/linux/proc_process_table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(ProcProcessTable, StatLines)
{
    struct Case
    {
        QByteArray line;
        std::optional<ProcessEntry> entry;
    };
    // The name runs from the first opening to the last closing parenthesis, and the parent is the
    // second field after it: "17 (my (odd) tool) R 1" gives pid 17, parent 1. The last three rows
    // lack the closing parenthesis, a numeric pid and the parent.
    const Case cases[] = {
        {"4242 (claude) S 4100 4242 4100 34816 0", ProcessEntry {4242, 4100, QStringLiteral("claude")}},
        // Names may hold spaces and parentheses of their own.
        {"17 (my (odd) tool) R 1 17 17 0", ProcessEntry {17, 1, QStringLiteral("my (odd) tool")}},
        {"5 (-bash) S 4 5", ProcessEntry {5, 4, QStringLiteral("-bash")}},
        {"5 (cut", std::nullopt},
        {"x (name) S 1", std::nullopt},
        {"5 (name) S", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProcProcessTable::parseStat(c.line), c.entry) << c.line.constData();
}

TEST(ProcProcessTable, ReadsAFolderLaidOutLikeProc)
{
    QTemporaryDir root;
    const auto write = [&](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(root.filePath(path)).path());
        QFile file(root.filePath(path));
        // ASSERT_TRUE returns from the lambda only, so a failed write is reported but the test
        // runs on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QStringLiteral("1/stat"), "1 (init) S 0 1");
    write(QStringLiteral("30/stat"), "30 (node) S 1 30");
    // The length is given because the bytes hold NULs, which would end a plain C string after
    // "node": 5 bytes for "node" and 15 for the path, each with its NUL.
    write(QStringLiteral("30/cmdline"), QByteArray("node\0/usr/bin/codex\0", 20));
    // A folder whose name is not a number must be skipped, or pid 1 would show up twice.
    write(QStringLiteral("self/stat"), "1 (init) S 0 1");
    write(QStringLiteral("40/status"), "no stat: gone meanwhile");
    QFile::link(QStringLiteral("/usr/bin/codex"), root.filePath(QStringLiteral("30/exe")));

    const ProcProcessTable table(root.path());
    const auto entries = table.snapshot();
    ASSERT_TRUE(entries.has_value());
    QList<ProcessEntry> sorted = *entries;
    // The order of a snapshot is not relied on, so it is sorted before comparing.
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.pid < b.pid; });
    EXPECT_EQ(sorted, QList<ProcessEntry>({{1, 0, QStringLiteral("init")}, {30, 1, QStringLiteral("node")}}));
    EXPECT_EQ(table.executablePath(30), QStringLiteral("/usr/bin/codex"));
    EXPECT_FALSE(table.executablePath(1).has_value());
    EXPECT_EQ(table.arguments(30, 100), QByteArray("node\0/usr/bin/codex\0", 20));
    // The limit counts bytes and cuts the result short; it is not an error to have more.
    EXPECT_EQ(table.arguments(30, 4), QByteArray("node"));
    EXPECT_FALSE(table.arguments(99, 100).has_value());
    // A root that cannot be read differs from an empty table: no list at all.
    EXPECT_FALSE(ProcProcessTable(root.filePath(QStringLiteral("missing"))).snapshot().has_value());
}

TEST(ProcProcessTable, SeesThisProcessOnTheRealTable)
{
    const ProcProcessTable table;
    const auto entries = table.snapshot();
    ASSERT_TRUE(entries.has_value());
    const qint32 self = static_cast<qint32>(QCoreApplication::applicationPid());
    const auto found
        = std::find_if(entries->begin(), entries->end(), [&](const auto &e) { return e.pid == self; });
    ASSERT_NE(found, entries->end());
    EXPECT_EQ(found->parent, static_cast<qint32>(getppid()));
    // The link in /proc names the resolved file, so the application's path is made canonical
    // before comparing.
    EXPECT_EQ(
        table.executablePath(self), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    EXPECT_TRUE(table.arguments(self, 1'000'000)->startsWith(QCoreApplication::arguments().first().toUtf8()));
}
