#include "file_modes.h"
#include "history/history_fixtures.h"
#include "history/history_store.h"
#include "history/picture_fixtures.h"
#include "platform/fake/fake_platform.h"
#include "platform/file_utils.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

ClipItem textItem(const QString &text, bool pinned = false)
{
    ClipItem item;
    item.id = QUuid::createUuid();
    item.text = text;
    item.fingerprint = text;
    item.date = Timestamp {1000};
    item.pinned = pinned;
    return item;
}

ClipItem imageItem(const QString &imageName)
{
    ClipItem item = textItem(imageName);
    item.kind = ClipKind::Image;
    item.text.reset();
    item.imageName = imageName;
    return item;
}

class HistoryUpkeepTest : public ::testing::Test
{
protected:
    // Follows the scratch folder of the innermost case.
    static QString support() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }
    QString current() const { return support() + QStringLiteral("/Tavelko"); }
    QString other() const { return support() + QStringLiteral("/Clipboard"); }

    void writeHistory(const QString &folder, const QList<ClipItem> &items)
    {
        QDir().mkpath(folder + QStringLiteral("/images"));
        ASSERT_TRUE(TestSupport::writeFile(folder + QStringLiteral("/items.json"), encodeHistory(items)));
    }
    void writePicture(const QString &name)
    {
        QDir().mkpath(current() + QStringLiteral("/images"));
        ASSERT_TRUE(TestSupport::writeFile(current() + QStringLiteral("/images/") + name, "png"));
    }
    QStringList pictures() const
    {
        return QDir(current() + QStringLiteral("/images"))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    static std::unique_ptr<HistoryStore> launch() { return std::make_unique<HistoryStore>(); }

    ScratchHistoryHome home;
    FakePlatform fake;
};

} // namespace

TEST_F(HistoryUpkeepTest, FirstLaunchCreatesTheFolders)
{
    const auto store = launch();
    fake.settle();
    EXPECT_EQ(store->folder(), current());
    EXPECT_TRUE(QFileInfo(current() + QStringLiteral("/images")).isDir());
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_EQ(store->revision(), 0);
}

TEST_F(HistoryUpkeepTest, AFolderOfAnotherNameIsNeverTakenOverNorErased)
{
    // Another program's folder that happens to hold a history file of the same name.
    writeHistory(other(), {textItem(QStringLiteral("theirs"))});
    const QByteArray theirs = TestSupport::readFile(other() + QStringLiteral("/items.json"));

    const auto store = launch();
    fake.settle();
    EXPECT_EQ(store->folder(), current());
    EXPECT_TRUE(store->items().isEmpty());
    store->eraseAll();
    fake.settle();
    EXPECT_EQ(TestSupport::readFile(other() + QStringLiteral("/items.json")), theirs);
    EXPECT_TRUE(QFileInfo(other() + QStringLiteral("/images")).isDir());
}

TEST_F(HistoryUpkeepTest, DamagedRecordsAreDroppedAloneAndNotWrittenBack)
{
    QJsonObject wrongKind = toJson(textItem(QStringLiteral("b")));
    wrongKind.insert(QStringLiteral("kind"), QStringLiteral("picture"));
    const QJsonArray array {toJson(textItem(QStringLiteral("a"))), wrongKind, 7};
    QDir().mkpath(current());
    TestSupport::writeFile(current() + QStringLiteral("/items.json"), QJsonDocument(array).toJson());

    const auto store = launch();
    ASSERT_EQ(store->items().size(), 1);
    EXPECT_EQ(store->items().first().text, QStringLiteral("a"));
    EXPECT_EQ(store->revision(), 1);
    store->save();
    fake.settle();
    EXPECT_EQ(TestSupport::readFile(store->itemsFile()), encodeHistory(store->items()));
}

TEST_F(HistoryUpkeepTest, UndecodableOrUnreadableFileIsSetAsideAndItsPicturesKept)
{
    struct Case
    {
        const char *name;
        std::function<void(const QString &path)> damage;
    };
    const Case cases[] = {
        {"not JSON", [](const QString &path) { TestSupport::writeFile(path, "{not json"); }},
        {"not an array", [](const QString &path) { TestSupport::writeFile(path, "{\"a\":1}"); }},
        // Something that is there but cannot be read as a file.
        {"unreadable",
            [](const QString &path) {
                QDir().mkpath(path);
                TestSupport::writeFile(path + QStringLiteral("/inside"), "x");
            }},
    };
    for (const Case &c : cases) {
        ScratchHistoryHome caseHome;
        writePicture(QStringLiteral("A.png"));
        TestSupport::writeFile(current() + QStringLiteral("/items.json.bak"), "older");
        c.damage(current() + QStringLiteral("/items.json"));

        auto store = launch();
        fake.settle();
        EXPECT_TRUE(store->items().isEmpty()) << c.name;
        EXPECT_EQ(store->revision(), 0) << c.name;
        EXPECT_FALSE(QFileInfo::exists(store->itemsFile())) << c.name;
        EXPECT_TRUE(QFileInfo::exists(store->backupFile())) << c.name;
        EXPECT_EQ(pictures(), QStringList {QStringLiteral("A.png")}) << c.name;

        // Later launches sweep nothing while the set-aside file exists ...
        store = launch();
        fake.settle();
        EXPECT_EQ(pictures(), QStringList {QStringLiteral("A.png")}) << c.name;
        // ... and once the history is cleared, the next launch does.
        store->clearHistory();
        fake.settle();
        store = launch();
        fake.settle();
        EXPECT_TRUE(pictures().isEmpty()) << c.name;
    }
}

TEST_F(HistoryUpkeepTest, SweepRemovesUnreferencedEntriesButNotLaterCaptures)
{
    writeHistory(current(), {imageItem(QStringLiteral("KEPT.png"))});
    writePicture(QStringLiteral("KEPT.png"));
    writePicture(QStringLiteral("stray.png"));
    writePicture(QStringLiteral(".hidden"));
    // The store writes nothing but files: a folder or a link there is not its own to remove.
    QDir().mkpath(current() + QStringLiteral("/images/folder/inner"));
    QTemporaryDir outside;
    TestSupport::writeFile(outside.filePath(QStringLiteral("theirs")), "theirs");
    QFile::link(outside.filePath(QStringLiteral("theirs")), current() + QStringLiteral("/images/link"));

    const auto store = launch();
    // A copy recorded after the sweep was scheduled, before it lists the folder.
    store->addPNG(PictureFixtures::png(3, 3), std::nullopt);
    const QString captured = store->items().first().imageName.value();
    fake.settle();

    QStringList expected {
        QStringLiteral("KEPT.png"), captured, QStringLiteral("folder"), QStringLiteral("link")};
    expected.sort();
    EXPECT_EQ(pictures(), expected);
    EXPECT_TRUE(QFileInfo::exists(current() + QStringLiteral("/images/folder/inner")));
    EXPECT_EQ(TestSupport::readFile(outside.filePath(QStringLiteral("theirs"))), "theirs");
}

TEST_F(HistoryUpkeepTest, ALinkAtTheImagesFolderIsReplacedNeverSweptThrough)
{
    QTemporaryDir outside;
    TestSupport::writeFile(outside.filePath(QStringLiteral("theirs.png")), "theirs");
    QDir().mkpath(current());
    ASSERT_TRUE(QFile::link(outside.path(), current() + QStringLiteral("/images")));

    const auto store = launch();
    fake.settle();
    EXPECT_FALSE(QFileInfo(current() + QStringLiteral("/images")).isSymLink());
    EXPECT_TRUE(QFileInfo(current() + QStringLiteral("/images")).isDir());
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files), QStringList {QStringLiteral("theirs.png")});
}

TEST_F(HistoryUpkeepTest, OvernightRule)
{
    struct Case
    {
        const char *name;
        double asleep;
        std::optional<QJsonValue> clearAfterSleep; // absent: not stored
        bool cleared;
    };
    const Case cases[] = {
        {"exactly eight hours", 8 * 3600, std::nullopt, true},
        {"a minute short", 8 * 3600 - 60, std::nullopt, false},
        {"setting off", 10 * 3600, QJsonValue(false), false},
        {"setting on", 10 * 3600, QJsonValue(true), true},
        {"setting of another type means on", 10 * 3600, QJsonValue(QStringLiteral("no")), true},
    };
    for (const Case &c : cases) {
        ScratchHistoryHome caseHome;
        FakePlatform caseFake;
        if (c.clearAfterSleep && c.clearAfterSleep->isBool())
            caseFake.memoryDefaults.setBool(HistoryKeys::clearAfterSleep, c.clearAfterSleep->toBool());
        else if (c.clearAfterSleep)
            caseFake.memoryDefaults.setString(HistoryKeys::clearAfterSleep, c.clearAfterSleep->toString());
        writeHistory(
            current(), {textItem(QStringLiteral("pinned"), true), textItem(QStringLiteral("loose"))});
        HistoryStore store;
        store.observeSleep();

        caseFake.fakePower.fireSleep();
        caseFake.advance(60);
        // Only the first sleep time counts until a wake has checked it.
        caseFake.fakePower.fireSleep();
        caseFake.advance(c.asleep - 60);
        caseFake.fakePower.fireWake();

        EXPECT_EQ(store.items().size(), c.cleared ? 1 : 2) << c.name;
        EXPECT_EQ(store.clearedWhileAway(), c.cleared) << c.name;
        EXPECT_FALSE(caseFake.memoryDefaults.contains(HistoryKeys::sleptAt)) << c.name;
    }
}

TEST_F(HistoryUpkeepTest, LaunchLongAfterQuitClearsBeforeCapture)
{
    writeHistory(current(), {textItem(QStringLiteral("pinned"), true)});
    TestSupport::writeFile(current() + QStringLiteral("/items.json.bak"), "old");
    HistoryStore::recordSleepTime();
    fake.advance(9 * 3600);

    HistoryStore store;
    store.observeSleep();
    // Only pins: nothing was cleared away, yet the set-aside file goes and the list is saved.
    EXPECT_FALSE(store.clearedWhileAway());
    EXPECT_EQ(store.items().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(store.backupFile()));
    EXPECT_EQ(fake.fakeDispatcher.queue(QStringLiteral("tavelko.history.save")).pendingCount(), 1);

    // No pending time: the rule does nothing; turning the setting on later clears nothing.
    store.applyWakeRule();
    EXPECT_EQ(store.items().size(), 1);
}

TEST_F(HistoryUpkeepTest, WakeAfterTheStoreIsGoneIsIgnored)
{
    auto store = launch();
    store->observeSleep();
    fake.fakePower.fireSleep();
    store.reset();
    fake.advance(9 * 3600);
    fake.fakePower.fireWake();
    EXPECT_TRUE(fake.memoryDefaults.contains(HistoryKeys::sleptAt));
}

TEST_F(HistoryUpkeepTest, EraseAllLeavesAnEmptyImagesFolder)
{
    const auto store = launch();
    store->addPNG(PictureFixtures::png(3, 3), std::nullopt);
    store->addText(QStringLiteral("a"), std::nullopt);
    TestSupport::writeFile(store->backupFile(), "old");
    // A write still queued must not bring the file back.
    EXPECT_GT(fake.fakeDispatcher.queue(QStringLiteral("tavelko.history.save")).pendingCount(), 0);

    store->eraseAll();
    fake.settle();
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_EQ(QDir(current()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {QStringLiteral("images")});
    EXPECT_TRUE(pictures().isEmpty());
}

// Another local user may read what a home folder open to all leads to: the history is its
// owner's alone, on a new install and on one made before, whatever the umask.
TEST_F(HistoryUpkeepTest, TheHistoryIsTheUsersAloneUnderAnOpenUmask)
{
    const TestSupport::ScopedUmask open(022);
    // An earlier install, made open to others.
    writeHistory(current(), {textItem(QStringLiteral("kept"))});
    writePicture(QStringLiteral("old.png"));
    ASSERT_EQ(TestSupport::modeOf(current()), 0755);
    ASSERT_EQ(TestSupport::modeOf(current() + QStringLiteral("/items.json")), 0644);

    const auto store = launch();
    store->addText(QStringLiteral("my bank password"), std::nullopt);
    store->addPNG(PictureFixtures::png(3, 3), std::nullopt);
    fake.settle();
    ASSERT_EQ(store->items().size(), 3);
    EXPECT_EQ(TestSupport::modeOf(current()), 0700);
    EXPECT_EQ(TestSupport::modeOf(store->imagesFolder()), 0700);
    EXPECT_EQ(TestSupport::modeOf(store->itemsFile()), 0600);
    const QStringList pictures = QDir(store->imagesFolder()).entryList(QDir::Files);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(TestSupport::modeOf(store->imagesFolder() + QLatin1Char('/') + pictures.first()), 0600);

    // A fresh start makes them so from the first.
    store->eraseAll();
    FileUtils::removeEntry(current());
    const auto fresh = launch();
    fresh->addText(QStringLiteral("again"), std::nullopt);
    fake.settle();
    EXPECT_EQ(TestSupport::modeOf(current()), 0700);
    EXPECT_EQ(TestSupport::modeOf(fresh->imagesFolder()), 0700);
    EXPECT_EQ(TestSupport::modeOf(fresh->itemsFile()), 0600);
}

// A write of the history cut short (the process killed between making its temporary file and
// the rename) leaves a full copy of the history behind: the next start and Erase All remove it.
TEST_F(HistoryUpkeepTest, CopiesOfTheHistoryThatAWriteLeftGoAtStartAndWithEraseAll)
{
    writeHistory(current(), {textItem(QStringLiteral("kept"))});
    ASSERT_TRUE(TestSupport::writeFile(current() + QStringLiteral("/items.json.bak"), "set aside"));
    ASSERT_TRUE(TestSupport::writeFile(current() + QStringLiteral("/items.json.k3j2a"), "my bank password"));
    const auto leftovers = [this] {
        return QDir(current()).entryList({QStringLiteral("items.json.*")}, QDir::Files | QDir::Hidden);
    };

    const auto store = launch();
    fake.settle();
    EXPECT_EQ(leftovers(), QStringList {QStringLiteral("items.json.bak")});
    EXPECT_EQ(store->items().size(), 1);

    ASSERT_TRUE(
        TestSupport::writeFile(current() + QStringLiteral("/items.json.1z141z4"), "my bank password"));
    store->eraseAll();
    fake.settle();
    EXPECT_TRUE(leftovers().isEmpty());
}

// A user who keeps the data folder on another disk or in a synced folder keeps it there: the
// history is read from and written to where the link leads.
TEST_F(HistoryUpkeepTest, ALinkOfTheUsersOwnAtTheDataFolderIsFollowed)
{
    QTemporaryDir elsewhere;
    writeHistory(elsewhere.path(), {textItem(QStringLiteral("kept elsewhere"))});
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0750), 0);
    ASSERT_TRUE(QFile::link(elsewhere.path(), current()));

    const auto store = launch();
    ASSERT_EQ(store->items().size(), 1);
    EXPECT_EQ(store->items().first().text, QStringLiteral("kept elsewhere"));
    store->addText(QStringLiteral("new"), std::nullopt);
    fake.settle();
    EXPECT_TRUE(QFileInfo(current()).isSymLink());
    EXPECT_EQ(
        decodeHistory(TestSupport::readFile(elsewhere.filePath(QStringLiteral("items.json"))))->size(), 2);
    // The folder is the user's: it keeps the mode they gave it.
    EXPECT_EQ(TestSupport::modeOf(elsewhere.path()), 0750);
}
