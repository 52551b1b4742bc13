#include "platform/file_utils.h"
#include "test_support.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
