#include "file_modes.h"
#include "platform/file_utils.h"
#include "platform/held_folder.h"
#include "test_support.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

TEST(FileUtilsTest, AtomicWriteReplacesALinkAndKeepsAFilesMode)
{
    QTemporaryDir folder;
    QTemporaryDir outside;
    const QString theirs = outside.filePath(QStringLiteral("theirs"));
    ASSERT_TRUE(TestSupport::writeFile(theirs, "theirs"));
    const QString path = folder.filePath(QStringLiteral("settings.json"));
    ASSERT_TRUE(QFile::link(theirs, path));

    ASSERT_TRUE(FileUtils::writeAtomically(path, "ours"));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(TestSupport::readFile(path), "ours");
    EXPECT_EQ(TestSupport::readFile(theirs), "theirs");

    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, mode));
    ASSERT_TRUE(FileUtils::writeAtomically(path, "again"));
    EXPECT_EQ(TestSupport::readFile(path), "again");
    EXPECT_EQ(QFileInfo(path).permissions() & 0x7077, mode);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {QStringLiteral("settings.json")});
}

TEST(FileUtilsTest, WhatIsWrittenIsTheOwnersAloneUnderAnOpenUmask)
{
    const TestSupport::ScopedUmask open(022);
    QTemporaryDir folder;
    const QString inner = folder.filePath(QStringLiteral("inner"));
    ASSERT_TRUE(FileUtils::makePrivateFolder(inner, FileUtils::LinkAtFolder::Replace));
    EXPECT_EQ(TestSupport::modeOf(inner), 0700);
    ASSERT_TRUE(FileUtils::writeAtomically(inner + QStringLiteral("/a.json"), "a"));
    ASSERT_TRUE(FileUtils::writeAtomicallyIn(inner, QStringLiteral("b.png"), "b"));
    ASSERT_TRUE(FileUtils::writeNewFile(inner, QStringLiteral("c.png"), "c"));
    for (const char *name : {"a.json", "b.png", "c.png"})
        EXPECT_EQ(TestSupport::modeOf(inner + QLatin1Char('/') + QLatin1String(name)), 0600) << name;
    EXPECT_EQ(TestSupport::readFile(inner + QStringLiteral("/c.png")), "c");
    // A new file never replaces one of the same name.
    EXPECT_FALSE(FileUtils::writeNewFile(inner, QStringLiteral("c.png"), "again"));
    EXPECT_EQ(TestSupport::readFile(inner + QStringLiteral("/c.png")), "c");

    // A file made open to others is taken back to its owner, a link never followed.
    const QString open644 = folder.filePath(QStringLiteral("open.json"));
    ASSERT_TRUE(TestSupport::writeFile(open644, "x"));
    ASSERT_EQ(TestSupport::modeOf(open644), 0644);
    const QString link = folder.filePath(QStringLiteral("link.json"));
    ASSERT_TRUE(QFile::link(open644, link));
    FileUtils::restrictToOwner(link);
    EXPECT_EQ(TestSupport::modeOf(open644), 0644);
    FileUtils::restrictToOwner(open644);
    EXPECT_EQ(TestSupport::modeOf(open644), 0600);
}

// Inside our folders a link never takes a file: the folder written into is checked, not only
// the file's name.
TEST(FileUtilsTest, WritesInsideOurFoldersRefuseAFolderReplacedByALink)
{
    QTemporaryDir folder;
    QTemporaryDir outside;
    const QString cache = folder.filePath(QStringLiteral("cache"));
    ASSERT_TRUE(QFile::link(outside.path(), cache));
    ASSERT_TRUE(TestSupport::writeFile(outside.filePath(QStringLiteral("a.png")), "theirs"));

    EXPECT_FALSE(FileUtils::writeAtomicallyIn(cache, QStringLiteral("a.png"), "ours"));
    EXPECT_FALSE(FileUtils::writeNewFile(cache, QStringLiteral("b.png"), "ours"));
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files), QStringList {QStringLiteral("a.png")});
    EXPECT_EQ(TestSupport::readFile(outside.filePath(QStringLiteral("a.png"))), "theirs");
}

// What a write cut short between making its temporary file and the rename leaves is removed;
// nothing else is, and a write that finishes leaves nothing.
TEST(FileUtilsTest, LeftoverTemporariesOfAWriteGoAndNothingElse)
{
    QTemporaryDir folder;
    QTemporaryDir outside;
    const auto entry = [&folder](const char *name) { return folder.filePath(QString::fromLatin1(name)); };
    const QList<std::pair<const char *, bool>> entries {
        {"items.json", false},
        {"items.json.bak", false},
        {"items.json.k3j2a", true},
        {"items.json.1z141z4", true},
        {"items.json.1z141z4x", false},
        {"items.json.ABC", false},
        {"items.json.", false},
        {"items.jsonx.abc", false},
        {"other.json.abc", false},
    };
    for (const auto &[name, leftover] : entries)
        ASSERT_TRUE(TestSupport::writeFile(entry(name), "my bank password"));
    // Only regular files: a folder or link of the same shape stays, and so does its target.
    ASSERT_TRUE(QDir().mkpath(entry("items.json.dir1")));
    ASSERT_TRUE(TestSupport::writeFile(outside.filePath(QStringLiteral("theirs")), "theirs"));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("theirs")), entry("items.json.link1")));

    FileUtils::removeLeftoverTemporaries(folder.path(), QStringLiteral("items.json"), {"items.json.bak"});
    for (const auto &[name, leftover] : entries)
        EXPECT_EQ(QFileInfo::exists(entry(name)), !leftover) << name;
    EXPECT_TRUE(QFileInfo(entry("items.json.dir1")).isDir());
    EXPECT_TRUE(QFileInfo(entry("items.json.link1")).isSymLink());
    EXPECT_EQ(TestSupport::readFile(outside.filePath(QStringLiteral("theirs"))), "theirs");

    QTemporaryDir clean;
    for (int round = 0; round < 3; ++round)
        ASSERT_TRUE(FileUtils::writeAtomically(clean.filePath(QStringLiteral("items.json")), "[]"));
    ASSERT_TRUE(FileUtils::writeAtomicallyIn(clean.path(), QStringLiteral("items.json"), "[1]"));
    EXPECT_EQ(QDir(clean.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {QStringLiteral("items.json")});
    EXPECT_EQ(TestSupport::readFile(clean.filePath(QStringLiteral("items.json"))), "[1]");
}

// At the top of our folders a link of the user's own to a folder of the user's own is
// followed, and that folder keeps its mode; inside them, and any other link, is replaced by a
// real folder of ours, for this user only.
TEST(FileUtilsTest, OnlyTheUsersOwnLinkToTheirOwnFolderIsFollowedAtTheTop)
{
    const bool root = ::geteuid() == 0;
    enum class Points { OwnFolder, OthersFolder, File, Nowhere };
    enum class Outcome { Followed, Replaced, LeftAlone };
    const struct
    {
        const char *name;
        Points points;
        bool othersLink;
        FileUtils::LinkAtFolder rule;
        Outcome outcome;
    } cases[] = {
        {"own folder at the top", Points::OwnFolder, false, FileUtils::LinkAtFolder::FollowOwn,
            Outcome::Followed},
        {"own folder inside", Points::OwnFolder, false, FileUtils::LinkAtFolder::Replace, Outcome::Replaced},
        {"a file", Points::File, false, FileUtils::LinkAtFolder::FollowOwn, Outcome::Replaced},
        {"nowhere", Points::Nowhere, false, FileUtils::LinkAtFolder::FollowOwn, Outcome::LeftAlone},
        {"nowhere inside", Points::Nowhere, false, FileUtils::LinkAtFolder::Replace, Outcome::Replaced},
        {"another user's folder", Points::OthersFolder, false, FileUtils::LinkAtFolder::FollowOwn,
            Outcome::Replaced},
        {"another user's link", Points::OwnFolder, true, FileUtils::LinkAtFolder::FollowOwn,
            Outcome::Replaced},
    };
    constexpr uid_t nobody = 65534;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only a privileged run can give an entry to another user.
        if ((c.points == Points::OthersFolder || c.othersLink) && !root)
            continue;
        QTemporaryDir home;
        QTemporaryDir outside;
        const QString target = c.points == Points::File ? outside.filePath(QStringLiteral("file"))
            : c.points == Points::Nowhere               ? outside.filePath(QStringLiteral("gone"))
                                                        : outside.path();
        ASSERT_TRUE(TestSupport::writeFile(outside.filePath(QStringLiteral("file")), "theirs"));
        ASSERT_EQ(::chmod(QFile::encodeName(outside.path()).constData(), 0755), 0);
        if (c.points == Points::OthersFolder) {
            ASSERT_EQ(::chown(QFile::encodeName(outside.path()).constData(), nobody, nobody), 0);
        }
        const QString path = home.filePath(QStringLiteral("Tavelko"));
        ASSERT_TRUE(QFile::link(target, path));
        if (c.othersLink) {
            ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), nobody, nobody), 0);
        }

        const bool made = FileUtils::makePrivateFolder(path, c.rule);
        EXPECT_EQ(made, c.outcome != Outcome::LeftAlone);
        EXPECT_EQ(QFileInfo(path).isSymLink(), c.outcome != Outcome::Replaced);
        if (c.outcome == Outcome::Replaced) {
            EXPECT_EQ(TestSupport::modeOf(path), 0700);
        }
        // The folder a link leads to is the user's, and keeps the mode the user gave it.
        EXPECT_EQ(TestSupport::modeOf(outside.path()), 0755);
        EXPECT_EQ(TestSupport::readFile(outside.filePath(QStringLiteral("file"))), "theirs");
        if (c.points == Points::OthersFolder) {
            ASSERT_EQ(::chown(QFile::encodeName(outside.path()).constData(), ::geteuid(), ::getegid()), 0);
        }
    }
}

// Another program swaps folders of a tree for links to the user's folder while the tree is
// removed: each link goes as a link, and what it points to stays byte for byte.
TEST(FileUtilsTest, ARemovalNeverFollowsAFolderSwappedForALinkDuringTheWalk)
{
    constexpr int folders = 300;
    QTemporaryDir users;
    ASSERT_TRUE(TestSupport::writeFile(users.filePath(QStringLiteral("notes.txt")), "the user's"));
    ASSERT_TRUE(QDir().mkpath(users.filePath(QStringLiteral("inner"))));
    ASSERT_TRUE(TestSupport::writeFile(users.filePath(QStringLiteral("inner/deep.txt")), "deeper"));
    const auto usersState = [&users] {
        QStringList state;
        QDirIterator it(users.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = it.next();
            state.append(entry + QLatin1Char(' ') + QString::fromUtf8(TestSupport::readFile(entry)));
        }
        state.sort();
        return state;
    };
    const QStringList before = usersState();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir scratch;
        const QString tree = scratch.filePath(QStringLiteral("tree"));
        const auto folder
            = [&tree](int index) -> QString { return tree + QStringLiteral("/f%1").arg(index); };
        for (int index = 0; index < folders; ++index) {
            ASSERT_TRUE(QDir().mkpath(folder(index) + QStringLiteral("/inner")));
            ASSERT_TRUE(TestSupport::writeFile(folder(index) + QStringLiteral("/inner/a"), "ours"));
        }
        std::atomic<bool> done = false;
        std::atomic<int> swaps = 0;
        std::thread swapper([&] {
            for (int index = 0; !done; index = (index + 1) % folders) {
                const QByteArray name = QFile::encodeName(folder(index));
                const QByteArray aside
                    = QFile::encodeName(scratch.filePath(QStringLiteral("aside%1").arg(swaps)));
                if (::rename(name.constData(), aside.constData()) == 0
                    && ::symlink(QFile::encodeName(users.path()).constData(), name.constData()) == 0)
                    ++swaps;
            }
        });
        // Started only once swaps are under way, so the walk meets them.
        while (swaps == 0)
            std::this_thread::yield();
        FileUtils::removeEntry(tree);
        done = true;
        swapper.join();
        EXPECT_EQ(usersState(), before);
    }
}

// Reads inside a held folder go to that very folder, whatever is renamed or linked at its path,
// and never through a link, a pipe or a step out of it.
TEST(FileUtilsTest, ReadsThroughAHeldFolderNeverFollowALink)
{
    QTemporaryDir root;
    QTemporaryDir outside;
    const QString working = root.filePath(QStringLiteral("working"));
    const HeldFolder held(working, FileUtils::LinkAtFolder::Replace);
    ASSERT_TRUE(held.isHeld());
    ASSERT_TRUE(held.writeAtomically(QStringLiteral("board.json"), "ours"));
    ASSERT_TRUE(QDir().mkpath(working + QStringLiteral("/.carried")));
    ASSERT_TRUE(TestSupport::writeFile(working + QStringLiteral("/.carried/0"), "carried"));
    for (const char *name : {"board.json", "preview.png", "secret"})
        ASSERT_TRUE(TestSupport::writeFile(outside.filePath(QLatin1String(name)), "theirs"));
    ASSERT_TRUE(
        QFile::link(outside.filePath(QStringLiteral("secret")), working + QStringLiteral("/preview.png")));
    ASSERT_TRUE(QFile::link(outside.path(), working + QStringLiteral("/linked")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(working + QStringLiteral("/fifo.png")).constData(), 0600), 0);
    // The folder moved away and someone else's linked in its place.
    ASSERT_TRUE(QDir().rename(working, root.filePath(QStringLiteral("moved"))));
    ASSERT_TRUE(QFile::link(outside.path(), working));

    const struct
    {
        const char *name;
        std::optional<QByteArray> read;
    } cases[] = {
        {"board.json", QByteArray("ours")},
        {".carried/0", QByteArray("carried")},
        {"preview.png", std::nullopt},
        {"linked/secret", std::nullopt},
        {"fifo.png", std::nullopt},
        {"../moved/board.json", std::nullopt},
        {"", std::nullopt},
        {"missing", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(held.read(QLatin1String(c.name), 1000), c.read);
        EXPECT_EQ(held.open(QLatin1String(c.name)) != nullptr, c.read.has_value());
    }
    EXPECT_EQ(held.read(QStringLiteral("board.json"), 3), std::nullopt);
    QStringList files = held.files();
    files.sort();
    EXPECT_EQ(files, QStringList {QStringLiteral("board.json")});
}
