/*
 * Exercises two stores of typed settings, one in memory and one backed by a JSON file. The first
 * tests fix the typed reading rules: a missing key and a value of another type both read as
 * absent. The file tests then open several stores in turn on one path, so that each sees what the
 * last one left on disk, including files damaged or altered in between.
 */
#include "platform/fake/memory_defaults.h"
#include "platform/linux/json_file_defaults.h"
#include "test_support.h"

#include <gtest/gtest.h>

TEST(Defaults, AbsentIsDistinctAndWrongTypesReadAsAbsent)
{
    MemoryDefaults defaults;
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("k")).has_value());
    defaults.setBool(QStringLiteral("k"), false);
    // A stored false must be told apart from no value, so the comparison is with an optional that
    // holds false.
    EXPECT_EQ(defaults.boolValue(QStringLiteral("k")), false);
    EXPECT_FALSE(defaults.intValue(QStringLiteral("k")).has_value());
    EXPECT_FALSE(defaults.stringValue(QStringLiteral("k")).has_value());

    defaults.setDouble(QStringLiteral("n"), 2.5);
    // A fractional number is not rounded or cut to 2 for an integer reader; it reads as absent.
    EXPECT_FALSE(defaults.intValue(QStringLiteral("n")).has_value());
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("n")), 2.5);
    defaults.setInt(QStringLiteral("i"), 200);
    EXPECT_EQ(defaults.intValue(QStringLiteral("i")), 200);

    defaults.setString(QStringLiteral("s"), QStringLiteral("x"));
    EXPECT_FALSE(defaults.dataValue(QStringLiteral("s")).has_value());
    EXPECT_FALSE(defaults.dateValue(QStringLiteral("s")).has_value());
}

TEST(Defaults, RemoveKeyAndDomain)
{
    MemoryDefaults defaults;
    defaults.setStringList(QStringLiteral("list"), {QStringLiteral("a"), QStringLiteral("b")});
    // The length is given because the first byte is zero, which would otherwise end the literal as
    // an empty string.
    defaults.setData(QStringLiteral("data"), QByteArray("\x00\x01\xff", 3));
    defaults.setDate(QStringLiteral("date"), Timestamp{123.25});
    EXPECT_EQ(defaults.stringListValue(QStringLiteral("list")), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(defaults.dataValue(QStringLiteral("data")), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(defaults.dateValue(QStringLiteral("date")), Timestamp{123.25});
    defaults.remove(QStringLiteral("list"));
    EXPECT_FALSE(defaults.contains(QStringLiteral("list")));
    defaults.removeDomain();
    EXPECT_TRUE(defaults.keys().isEmpty());
}

TEST(JsonFileDefaults, SurvivesARestartAndIgnoresADamagedFile)
{
    QTemporaryDir dir;
    // The folder "sub" does not exist yet, so the store has to create it for the values to
    // survive.
    const QString path = dir.path() + QStringLiteral("/sub/defaults.json");
    {
        // The scope ends this store before the next one opens the path, so the values can only
        // come from disk.
        JsonFileDefaults defaults(path);
        defaults.setInt(QStringLiteral("historyLimit"), 300);
        defaults.setDate(QStringLiteral("sleptAt"), Timestamp{5.5});
    }
    JsonFileDefaults reread(path);
    EXPECT_EQ(reread.intValue(QStringLiteral("historyLimit")), 300);
    EXPECT_EQ(reread.dateValue(QStringLiteral("sleptAt")), Timestamp{5.5});

    ASSERT_TRUE(TestSupport::writeFile(path, "not json"));
    JsonFileDefaults damaged(path);
    EXPECT_TRUE(damaged.keys().isEmpty());
}

// A damaged file is set aside, never silently replaced by the next write; an earlier copy is
// kept, and a file that is valid but partly wrong keeps every value it holds.
TEST(JsonFileDefaults, DamagedFilesAreSetAsideAndPartlyWrongOnesKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    // The closing brace is missing, so the document does not parse even though its first pair is
    // complete.
    const QByteArray truncated = R"({"historyLimit":50,"ignoredApps":["Vault")";
    // This one is valid JSON, but its top level is an array rather than an object, and that too
    // counts as damage.
    const QByteArray array = R"([{"historyLimit":50}])";
    ASSERT_TRUE(TestSupport::writeFile(path, truncated));
    {
        JsonFileDefaults defaults(path);
        EXPECT_TRUE(defaults.keys().isEmpty());
        defaults.setBool(QStringLiteral("recordingPaused"), true);
    }
    EXPECT_EQ(TestSupport::readFile(path + QStringLiteral(".bak")), truncated);

    ASSERT_TRUE(TestSupport::writeFile(path, array));
    JsonFileDefaults second(path);
    second.setBool(QStringLiteral("recordingPaused"), false);
    // The second damaged file takes the next free name, .bak.2, and leaves the first copy
    // untouched.
    EXPECT_EQ(TestSupport::readFile(path + QStringLiteral(".bak")), truncated);
    EXPECT_EQ(TestSupport::readFile(path + QStringLiteral(".bak.2")), array);

    // The same damage again adds no copy.
    ASSERT_TRUE(TestSupport::writeFile(path, array));
    JsonFileDefaults third(path);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".bak.3")));

    ASSERT_TRUE(TestSupport::writeFile(
        path, R"({"historyLimit":"fifty","ignoredApps":["Vault",5,null],"clearAfterSleep":false})"));
    {
        JsonFileDefaults partly(path);
        // Only the wrongly typed value is lost to its reader. In the list, 5 and null are dropped
        // while "Vault" stays.
        EXPECT_FALSE(partly.intValue(QStringLiteral("historyLimit")));
        EXPECT_EQ(
            partly.stringListValue(QStringLiteral("ignoredApps")), QStringList {QStringLiteral("Vault")});
        // Writing an unrelated key rewrites the file, and the values already in it must come
        // through that write.
        partly.setBool(QStringLiteral("recordingPaused"), true);
    }
    JsonFileDefaults reread(path);
    EXPECT_EQ(reread.stringListValue(QStringLiteral("ignoredApps")), QStringList {QStringLiteral("Vault")});
    EXPECT_EQ(reread.boolValue(QStringLiteral("clearAfterSleep")), false);
    // A file with some wrong values is still a usable object, so it is not set aside.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".bak.3")));
}
