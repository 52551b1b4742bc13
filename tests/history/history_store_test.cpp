/*
 * Drives the history store through copying, repeating, pinning, editing, deleting, saving and
 * thumbnailing. Tests set the time with advance and run queued conversions, decodes and writes
 * with settle, so they can look at the store both while work is waiting and after it is done.
 * Results are read from the store's list, from its signals and from the files in a scratch folder.
 * Many checks depend on dates one second apart, because the list runs from newest to oldest with
 * pinned entries after the unpinned ones.
 */
#include "history/history_fixtures.h"
#include "history/history_store.h"
#include "history/picture_fixtures.h"
#include "history/streamed_picture_fixtures.h"
#include "platform/fake/fake_disk_space.h"
#include "platform/fake/fake_platform.h"
#include "platform/file_utils.h"
#include "test_support.h"

#include <QGuiApplication>
#include <QImageWriter>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Source names given to copies. Two different ones are needed to see which copy's source an entry
// keeps when the same content comes again.
const QString safari = QStringLiteral("Browser");
const QString editor = QStringLiteral("Editor");

// Opens a store on an empty scratch folder for each test. The store is held by pointer so that a
// test can destroy it or open another in the middle, as a later run of the program would.
class HistoryStoreTest : public ::testing::Test
{
protected:
    HistoryStoreTest()
    {
        // Opened in the body, once the folder and the platform exist. Settling afterwards runs
        // whatever opening has queued, so tests that count pending jobs start from a quiet
        // platform.
        store = std::make_unique<HistoryStore>();
        fake.settle();
    }

    // The list from top to bottom as plain strings. Entries without text, such as pictures, show
    // as "<image>", which lets one comparison check both order and content.
    QStringList texts() const
    {
        QStringList result;
        for (const ClipItem &item : store->items())
            result.append(item.text.value_or(QStringLiteral("<image>")));
        return result;
    }
    // Finds the first entry with this text and throws if there is none, so that a test stops
    // rather than reading some other entry. The result refers to the store's own entry: copy what
    // has to outlast the next change to the list.
    const ClipItem &item(const QString &text) const
    {
        for (const ClipItem &item : store->items()) {
            if (item.text == text)
                return item;
        }
        throw std::runtime_error("no such item");
    }
    // For entries with an image name only: value() throws on the others.
    QString picturePath(const ClipItem &item) const
    {
        return store->imagesFolder() + '/' + item.imageName.value();
    }
    // Reads the folder itself, so a file left behind by a removed entry is counted too.
    QStringList pictureFiles() const { return QDir(store->imagesFolder()).entryList(QDir::Files); }
    // Decodes the file on disk, not the list in memory, so it shows the last write that has run.
    // Drain or settle first to see recent changes.
    std::optional<QList<ClipItem>> savedItems() const
    {
        return decodeHistory(TestSupport::readFile(store->itemsFile()));
    }
    // Adds texts "t0".."t<count-1>", one second apart, the last newest.
    void addTexts(int count, const QString &prefix = QStringLiteral("t"))
    {
        for (int i = 0; i < count; ++i) {
            fake.advance(1);
            store->addText(prefix + QString::number(i), std::nullopt);
        }
    }

    // The order matters: the store goes first on the way out, while the platform and the folder it
    // uses still exist.
    ScratchHistoryHome home;
    FakePlatform fake;
    std::unique_ptr<HistoryStore> store;
};

} // namespace

TEST_F(HistoryStoreTest, RepeatedCopyMovesToTopKeepingItsSource)
{
    store->addText(QStringLiteral("a"), safari);
    fake.advance(1);
    store->addText(QStringLiteral("b"), editor);
    fake.advance(1);
    // Taken before the second copy, to show that the old entry is moved up rather than replaced by
    // a new one with the same text.
    const QUuid firstId = item(QStringLiteral("a")).id;
    store->addText(QStringLiteral("a"), editor);

    EXPECT_EQ(texts(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    const ClipItem &a = item(QStringLiteral("a"));
    EXPECT_EQ(a.id, firstId);
    // The second copy came from the editor, but the entry keeps the source of the first. The date
    // is the one thing that follows the latest copy.
    EXPECT_EQ(a.sourceApp, safari);
    EXPECT_EQ(a.date, fake.clock->now());
    EXPECT_EQ(a.fingerprint, FileUtils::sha256Hex("a"));
}

TEST_F(HistoryStoreTest, RepeatedCopyOfPinnedItemOnlyRenewsItsDate)
{
    addTexts(3);
    store->togglePin(item(QStringLiteral("t0")).id);
    const auto pinnedAt = item(QStringLiteral("t0")).pinnedAt;
    fake.advance(5);
    store->addText(QStringLiteral("t0"), std::nullopt);

    // The list already stood like this after the pin. An unpinned t0 would have jumped to the top,
    // but a pinned one stays below the unpinned entries and keeps its pin time, so that repeating
    // a copy does not reorder the pins.
    EXPECT_EQ(texts(), QStringList({QStringLiteral("t2"), QStringLiteral("t1"), QStringLiteral("t0")}));
    EXPECT_EQ(item(QStringLiteral("t0")).pinnedAt, pinnedAt);
    EXPECT_EQ(item(QStringLiteral("t0")).date, fake.clock->now());
}

TEST_F(HistoryStoreTest, SameContentOfAnotherKindIsAnotherEntry)
{
    const QString path = QStringLiteral("/tmp/report.txt");
    store->addText(path, std::nullopt);
    fake.advance(1);
    store->addFiles({QUrl::fromLocalFile(path)}, std::nullopt);
    ASSERT_EQ(store->items().size(), 2);
    EXPECT_EQ(store->items().at(0).kind, ClipKind::File);
    // Both entries hash the same path text, so the fingerprint alone cannot tell them apart. A
    // repeat has to match in kind as well.
    EXPECT_EQ(store->items().at(0).fingerprint, store->items().at(1).fingerprint);

    // Each kind still bumps its own entry.
    fake.advance(1);
    // The text entry was the older of the two and now comes first, while the count stays at two.
    store->addText(path, std::nullopt);
    ASSERT_EQ(store->items().size(), 2);
    EXPECT_EQ(store->items().at(0).kind, ClipKind::Text);
}

TEST_F(HistoryStoreTest, TextLengthLimitCountsUtf8Bytes)
{
    // Exactly 1,000,000 bytes is still accepted.
    store->addText(QString(1'000'000, QLatin1Char('x')), std::nullopt);
    EXPECT_EQ(store->items().size(), 1);
    // 500,001 two-byte characters: 1,000,002 bytes though fewer characters than the first.
    store->addText(QString(500'001, QChar(0x00e9)), std::nullopt);
    // One byte over the limit with one-byte characters. Both refused texts leave the first entry
    // as the only one.
    store->addText(QString(1'000'001, QLatin1Char('y')), std::nullopt);
    EXPECT_EQ(store->items().size(), 1);
}

TEST_F(HistoryStoreTest, FilesAreStoredAsJoinedPaths)
{
    store->addFiles(
        {QUrl::fromLocalFile(QStringLiteral("/a/b.txt")), QUrl::fromLocalFile(QStringLiteral("/c/d e.png"))},
        editor);
    const ClipItem &files = store->items().first();
    EXPECT_EQ(files.kind, ClipKind::File);
    // One path per line, in the order given. A space in a name stays as it is, with no URL
    // escaping.
    EXPECT_EQ(files.text, QStringLiteral("/a/b.txt\n/c/d e.png"));
    // The fingerprint covers the joined text, so the same files in another order would count as
    // different content.
    EXPECT_EQ(files.fingerprint, FileUtils::sha256Hex("/a/b.txt\n/c/d e.png"));
    EXPECT_EQ(files.preview(), QStringLiteral("2 files: b.txt, d e.png"));
}

// Adds 205 texts under each setting. At 200 the five oldest, 0 to 4, are dropped; at 201 the four
// oldest go, which shows that a larger setting is honoured and 200 is a default rather than a
// ceiling.
TEST(HistoryStoreLimit, AbsentOrBelowOneMeansTwoHundred)
{
    struct Case
    {
        std::optional<qint64> limit;
        int expected;
    };
    const Case cases[] = {{std::nullopt, 200}, {0, 200}, {-3, 200}, {201, 201}};
    for (const Case &c : cases) {
        // Each case on its own platform, so the queued writes are dropped rather than written.
        ScratchHistoryHome home;
        FakePlatform fake;
        if (c.limit)
            fake.memoryDefaults.setInt(HistoryKeys::historyLimit, *c.limit);
        HistoryStore store;
        for (int i = 0; i < 205; ++i) {
            fake.advance(1);
            store.addText(QString::number(i), std::nullopt);
        }
        // The -999 labels the absent setting in a failure message, as 0 and -3 are cases of their
        // own.
        EXPECT_EQ(store.items().size(), c.expected) << c.limit.value_or(-999);
        EXPECT_EQ(store.items().first().text, QStringLiteral("204"));
    }
}

// Walks the list up to its limit, one past it and then below a lowered limit, with ten pins
// present throughout to show that they take up no room.
TEST_F(HistoryStoreTest, PinsStayOutsideTheLimitAndDroppedPicturesGoWithTheirItems)
{
    fake.memoryDefaults.setInt(HistoryKeys::historyLimit, 50);
    addTexts(10, QStringLiteral("pin"));
    for (int i = 0; i < 10; ++i)
        store->togglePin(item(QStringLiteral("pin") + QString::number(i)).id);
    fake.advance(1);
    store->addPNG(PictureFixtures::png(4, 4), std::nullopt);
    // A copy, because the name and id are still needed after the store has dropped the entry.
    const ClipItem picture = store->items().first();
    ASSERT_TRUE(QFile::exists(picturePath(picture)));
    // The first call starts the decode and the one after settling finds the result, so the picture
    // has a thumbnail as well as a file when it is dropped.
    store->thumbnail(picture, QSize(40, 40));
    fake.settle();
    ASSERT_FALSE(store->thumbnail(picture, QSize(40, 40)).isNull());

    addTexts(49);
    // Ten pins and fifty unpinned entries: the picture and 49 texts. The newer texts take places 0
    // to 48, so the picture is at 49, the last unpinned place, with the pins below it.
    EXPECT_EQ(store->items().size(), 60);
    EXPECT_EQ(store->items().at(49).id, picture.id);

    // The 51st unpinned item goes, with its picture.
    addTexts(1, QStringLiteral("last"));
    EXPECT_EQ(store->items().size(), 60);
    EXPECT_EQ(store->indexOf(picture.id), -1);
    EXPECT_FALSE(QFile::exists(picturePath(picture)));

    // Lowering the limit trims nothing until the next capture.
    fake.memoryDefaults.setInt(HistoryKeys::historyLimit, 3);
    // Pinning is a change to the list but not a capture, so 60 entries remain. There are now 11
    // pins and 49 unpinned entries.
    store->togglePin(item(QStringLiteral("last0")).id);
    EXPECT_EQ(store->items().size(), 60);
    addTexts(1, QStringLiteral("next"));
    // The capture applies the new limit: three unpinned entries stay, beside the eleven pins.
    EXPECT_EQ(store->items().size(), 3 + 11);
}

TEST_F(HistoryStoreTest, PictureDatedBeforeNewerItemsLandsBelowThem)
{
    addTexts(3);
    // t1 and t2 are one second apart and t2 was added just now, so half a second ago falls between
    // them.
    store->addPNG(PictureFixtures::png(4, 4), safari, fake.clock->now().adding(-0.5));
    EXPECT_EQ(texts(),
        QStringList(
            {QStringLiteral("t2"), QStringLiteral("<image>"), QStringLiteral("t1"), QStringLiteral("t0")}));
    EXPECT_EQ(store->items().at(1).sourceApp, safari);

    // Below the limit at once: the new picture itself goes, file and all.
    fake.memoryDefaults.setInt(HistoryKeys::historyLimit, 4);
    // The list holds four entries, so this makes five. Dated 100 seconds back it is the oldest,
    // and trimming takes it straight out again.
    store->addPNG(PictureFixtures::png(5, 5), std::nullopt, fake.clock->now().adding(-100));
    EXPECT_EQ(store->items().size(), 4);
    EXPECT_EQ(store->items().last().text, QStringLiteral("t0"));
    // The one file left belongs to the first picture.
    EXPECT_EQ(pictureFiles().size(), 1);
}

TEST_F(HistoryStoreTest, RepeatedPictureIsBumpedWithoutAnotherFile)
{
    const QByteArray png = PictureFixtures::png(6, 6);
    store->addPNG(png, safari);
    addTexts(1);
    // The same bytes from another program: the entry rises above t0, but keeps its first source
    // and its first file.
    store->addPNG(png, editor);
    ASSERT_EQ(store->items().size(), 2);
    EXPECT_EQ(store->items().first().kind, ClipKind::Image);
    EXPECT_EQ(store->items().first().sourceApp, safari);
    EXPECT_EQ(store->items().first().fingerprint, FileUtils::sha256Hex(png));
    EXPECT_EQ(TestSupport::readFile(picturePath(store->items().first())), png);
    EXPECT_EQ(pictureFiles().size(), 1);
    // The file name cannot be worked out from the entry's id. Go through imageName to find the
    // file.
    EXPECT_NE(store->items().first().imageName,
        store->items().first().id.toString(QUuid::WithoutBraces).toUpper() + ".png");
}

TEST_F(HistoryStoreTest, CopiedPictureIsConvertedOffTheMainThreadAndKeepsItsCaptureTime)
{
    addTexts(1, QStringLiteral("before"));
    // Noted before the copy, since the conversion finishes two seconds later and must not use that
    // later time.
    const Timestamp captured = fake.clock->now();
    store->addImage(PictureFixtures::encoded(QImage(QSize(10, 8), QImage::Format_RGB32), "jpeg"), safari);
    // The job is still waiting here, so the call returned without converting anything.
    EXPECT_EQ(fake.fakeDispatcher.queue(QStringLiteral("com.quorint.tavelko.convert")).pendingCount(), 1);
    fake.advance(2);
    store->addText(QStringLiteral("after"), std::nullopt);
    fake.settle();

    ASSERT_EQ(store->items().size(), 3);
    // The conversion ends last, yet the picture goes below "after" because it is placed by capture
    // time. It shares its date with "before" and goes above it, so on a tie the later arrival
    // comes first.
    const ClipItem &picture = store->items().at(1);
    EXPECT_EQ(picture.kind, ClipKind::Image);
    EXPECT_EQ(picture.date, captured);
    EXPECT_EQ(PictureFixtures::formatOf(TestSupport::readFile(picturePath(picture))), "png");

    // What the normaliser refuses leaves no trace.
    store->addImage("not a picture", safari);
    fake.settle();
    EXPECT_EQ(store->items().size(), 3);
}

// A copy is recorded or said to be left out, never dropped without a word.
TEST_F(HistoryStoreTest, CopiedPictureIsRecordedOrSaidToBeLeftOut)
{
    QList<PictureRefusal> refusals;
    QObject::connect(store.get(), &HistoryStore::pictureRefused,
        [&refusals](PictureRefusal why) { refusals.append(why); });

    // A common export: sixteen bits a sample, more than a whole decode may take.
    store->addImage(StreamedPictures::pngPicture(6000, 4000, 16, StreamedPictures::Colour::Rgb), safari);
    fake.settle();
    ASSERT_EQ(store->items().size(), 1);
    EXPECT_EQ(PictureFixtures::sizeOf(TestSupport::readFile(picturePath(store->items().first()))),
        QSize(6000, 4000));
    EXPECT_TRUE(refusals.isEmpty());

    // A PNG cut off after 60 bytes counts as unreadable. The blank one that follows is refused for
    // its dimensions. The signals come in the order of the copies.
    store->addImage(PictureFixtures::png(40, 40).left(60), safari);
    store->addImage(PictureFixtures::hugeBlankPng(20000, 20001), safari);
    fake.settle();
    EXPECT_EQ(store->items().size(), 1);
    EXPECT_EQ(refusals, QList<PictureRefusal>({PictureRefusal::Unreadable, PictureRefusal::TooLarge}));

    // Nothing is said for a copy the user no longer wants.
    store->addImage(PictureFixtures::png(40, 40).left(60), safari);
    // Clearing happens while the broken picture still waits for conversion, so its refusal is not
    // reported and the count stays at two.
    store->clearHistory();
    fake.settle();
    EXPECT_EQ(refusals.size(), 2);
}

TEST_F(HistoryStoreTest, ConversionFinishingAfterClearOrEraseRecordsNothing)
{
    // Both ways of emptying the store must also cancel conversions under way, or a picture copied
    // before the wipe would reappear after it.
    for (const auto &wipe : {std::function<void()>([this] { store->clearHistory(); }),
             std::function<void()>([this] { store->eraseAll(); })}) {
        store->addImage(PictureFixtures::png(7, 7), safari);
        // The conversion is still queued at this point and its result arrives afterwards, at a
        // store that has been emptied.
        wipe();
        fake.settle();
        EXPECT_TRUE(store->items().isEmpty());
        EXPECT_TRUE(pictureFiles().isEmpty());
    }
    // The next copy is recorded again.
    store->addImage(PictureFixtures::png(7, 7), safari);
    fake.settle();
    EXPECT_EQ(store->items().size(), 1);
}

TEST_F(HistoryStoreTest, ConversionReturningAfterTheStoreIsGoneDoesNothing)
{
    // Asked for now, because the store is gone by the time the folder is checked.
    const QString images = store->imagesFolder();
    store->addImage(PictureFixtures::png(7, 7), safari);
    // Destroys the store with its conversion still waiting. Settling then runs the job with no
    // store to return to.
    store.reset();
    fake.settle();
    // The save queue is reached through the class, not a store, so it can still be drained. This
    // makes sure that no late write is missed by the checks below.
    HistoryStore::saveQueue().drain();
    // Neither a picture file nor an entry was written for the conversion that came back late.
    EXPECT_TRUE(QDir(images).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(HistoryStore().items().isEmpty());
}

TEST_F(HistoryStoreTest, BumpOfAPickedItem)
{
    addTexts(3);
    // The list is now t2, t0, t1, with the pin at the bottom.
    store->togglePin(item(QStringLiteral("t1")).id);
    fake.advance(1);
    store->bump(item(QStringLiteral("t0")).id);
    EXPECT_EQ(texts(), QStringList({QStringLiteral("t0"), QStringLiteral("t2"), QStringLiteral("t1")}));
    fake.advance(1);
    // A bumped pin gets a new date but keeps its place, just as when its content is copied again.
    store->bump(item(QStringLiteral("t1")).id);
    EXPECT_EQ(texts(), QStringList({QStringLiteral("t0"), QStringLiteral("t2"), QStringLiteral("t1")}));
    EXPECT_EQ(item(QStringLiteral("t1")).date, fake.clock->now());

    // An unknown id is no change at all: the revision stays where it was.
    const qint64 revision = store->revision();
    store->bump(QUuid::createUuid());
    EXPECT_EQ(store->revision(), revision);
}

TEST_F(HistoryStoreTest, PinAndUnpinTrackRowsMovedWhileThePanelIsOpen)
{
    addTexts(1);
    const QUuid id = item(QStringLiteral("t0")).id;

    store->togglePin(id);
    // This pin time is compared again below, once the entry has been unpinned, when pinnedAt stays
    // set although pinned is false.
    const auto firstPin = item(QStringLiteral("t0")).pinnedAt;
    ASSERT_EQ(firstPin, fake.clock->now());
    EXPECT_EQ(store->justPinned(), QSet<QUuid> {id});

    // Pin then unpin leaves both sets as they were, and keeps the pin time.
    fake.advance(1);
    store->togglePin(id);
    EXPECT_TRUE(store->justPinned().isEmpty());
    EXPECT_TRUE(store->justUnpinned().isEmpty());
    EXPECT_FALSE(item(QStringLiteral("t0")).pinned);
    EXPECT_EQ(item(QStringLiteral("t0")).pinnedAt, firstPin);

    // Pinned again later: a new pin time.
    fake.advance(1);
    // This pin was both made and undone in the same run, so the id is in neither set and pinning
    // counts as new. An id in justUnpinned would get its old time back, as the next test shows.
    store->togglePin(id);
    EXPECT_EQ(item(QStringLiteral("t0")).pinnedAt, fake.clock->now());
    EXPECT_EQ(store->justPinned(), QSet<QUuid> {id});
}

TEST_F(HistoryStoreTest, PinnedRowUnpinnedWhileOpenReturnsToItsPlace)
{
    addTexts(1);
    const QUuid id = item(QStringLiteral("t0")).id;
    store->togglePin(id);
    // A later run: the id is no longer among this run's new pins.
    fake.settle();
    store = std::make_unique<HistoryStore>();
    const auto pinnedAt = item(QStringLiteral("t0")).pinnedAt;
    fake.advance(10);
    // Undoing a pin from an earlier run puts the id in justUnpinned, where the store remembers
    // that the row was pinned before.
    store->togglePin(id);
    EXPECT_EQ(store->justUnpinned(), QSet<QUuid> {id});
    // Pinning it again cancels the unpin instead of making a new pin: the time from before the ten
    // seconds returns and both sets end up empty.
    store->togglePin(id);
    EXPECT_EQ(item(QStringLiteral("t0")).pinnedAt, pinnedAt);
    EXPECT_TRUE(store->justPinned().isEmpty());
    EXPECT_TRUE(store->justUnpinned().isEmpty());
}

TEST_F(HistoryStoreTest, UpdatePin)
{
    addTexts(1);
    const QUuid id = item(QStringLiteral("t0")).id;
    // The entry is not pinned here, and is edited by id all the same. A new text brings a new
    // fingerprint, and the label loses the spaces around it.
    store->updatePin(id, QStringLiteral("new"), QStringLiteral("  Work  "), QStringLiteral("teal"));
    const ClipItem &updated = item(QStringLiteral("new"));
    EXPECT_EQ(updated.fingerprint, FileUtils::sha256Hex("new"));
    EXPECT_EQ(updated.label, QStringLiteral("Work"));
    EXPECT_EQ(updated.labelColor, QStringLiteral("teal"));

    struct Case
    {
        QString text;
        QString label;
        std::optional<QString> color;
        std::optional<QString> expectedText;
        std::optional<QString> expectedLabel;
        std::optional<QString> expectedColor;
    };
    // The rows run in order on the same entry, so each starts from what the row before left. A
    // label of blanks clears the label, and an absent colour clears the colour. The 26 letters are
    // cut to 20. A flag is two code points or four UTF-16 units, so 22 flags are 88 units and the
    // 20 that stay are 80; cutting by units would leave five.
    const Case cases[] = {
        // An empty text changes nothing, not even the label or colour.
        {QString(), QStringLiteral("x"), std::nullopt, QStringLiteral("new"), QStringLiteral("Work"),
            QStringLiteral("teal")},
        {QStringLiteral("new"), QStringLiteral(" \n "), std::nullopt, QStringLiteral("new"), std::nullopt,
            std::nullopt},
        {QStringLiteral("new"), QStringLiteral("abcdefghijklmnopqrstuvwxyz"), QStringLiteral("red"),
            QStringLiteral("new"), QStringLiteral("abcdefghijklmnopqrst"), QStringLiteral("red")},
        // Characters, not code units: twenty flags and more.
        {QStringLiteral("new"), QString::fromUtf8("\U0001F1EB\U0001F1F7").repeated(22), std::nullopt,
            QStringLiteral("new"), QString::fromUtf8("\U0001F1EB\U0001F1F7").repeated(20), std::nullopt},
    };
    for (const Case &c : cases) {
        store->updatePin(id, c.text, c.label, c.color);
        const ClipItem &current = store->items().first();
        EXPECT_EQ(current.text, c.expectedText) << c.label.toStdString();
        EXPECT_EQ(current.label, c.expectedLabel) << c.label.toStdString();
        EXPECT_EQ(current.labelColor, c.expectedColor) << c.label.toStdString();
    }
    const qint64 revision = store->revision();
    store->updatePin(QUuid::createUuid(), QStringLiteral("x"), {}, std::nullopt);
    EXPECT_EQ(store->revision(), revision);
}

TEST_F(HistoryStoreTest, DeletingRemovesPicturesAndSaves)
{
    store->addPNG(PictureFixtures::png(4, 4), safari);
    // A copy, since deleting takes the entry out of the list while its id and file name are still
    // needed.
    const ClipItem picture = store->items().first();
    fake.advance(1);
    store->addText(QStringLiteral("kept"), safari);
    fake.advance(1);
    store->addText(QStringLiteral("pinned"), safari);
    store->togglePin(item(QStringLiteral("pinned")).id);
    store->addText(QStringLiteral("no source"), std::nullopt);

    store->deleteItem(picture);
    EXPECT_EQ(store->indexOf(picture.id), -1);
    EXPECT_FALSE(QFile::exists(picturePath(picture)));

    // Removes the unpinned entries from this source: "kept" goes, "pinned" stays although it has
    // the same source, and the entry without a source does not match.
    store->deleteUnpinned(safari);
    EXPECT_EQ(texts(), QStringList({QStringLiteral("no source"), QStringLiteral("pinned")}));

    // A name matching nothing still counts as a change and saves.
    const qint64 revision = store->revision();
    store->deleteUnpinned(QStringLiteral("Nothing"));
    EXPECT_GT(store->revision(), revision);
    // Runs the waiting write, so that the file can be compared with the two entries left.
    HistoryStore::saveQueue().drain();
    EXPECT_EQ(savedItems()->size(), 2);
}

TEST_F(HistoryStoreTest, ClearKeepsPinsAndDropsTheSetAsideFile)
{
    store->addPNG(PictureFixtures::png(4, 4), std::nullopt);
    const ClipItem picture = store->items().first();
    addTexts(2);
    store->togglePin(item(QStringLiteral("t1")).id);
    // Put there by hand: clearing has to remove old history on disk as well as in the list.
    TestSupport::writeFile(store->backupFile(), "old");

    store->clearHistory();
    EXPECT_EQ(texts(), QStringList({QStringLiteral("t1")}));
    EXPECT_FALSE(QFile::exists(picturePath(picture)));
    EXPECT_FALSE(QFile::exists(store->backupFile()));
    // The pinned entry survives, so its place among the new pins survives with it.
    EXPECT_EQ(store->justPinned().size(), 1);

    // With only pins left nothing changes but the set-aside file still goes.
    TestSupport::writeFile(store->backupFile(), "old");
    store->clearHistory();
    EXPECT_EQ(store->items().size(), 1);
    EXPECT_FALSE(QFile::exists(store->backupFile()));
}

TEST_F(HistoryStoreTest, SavingRunsOnItsQueueAndEndsWithTheLatestList)
{
    FakeSerialQueue &queue = fake.fakeDispatcher.queue(QStringLiteral("tavelko.history.save"));
    store->addText(QStringLiteral("first"), safari);
    store->addText(QStringLiteral("second"), safari);
    // Nothing touches the disk on the main thread; waiting saves share one write.
    EXPECT_FALSE(QFile::exists(store->itemsFile()));
    // Two changes, one job: the second finds a write already waiting and adds none.
    EXPECT_EQ(queue.pendingCount(), 1);

    HistoryStore::saveQueue().drain();
    // The file matches the list as it is now, with "second" in it, so the shared write takes the
    // list when it runs and not when it was queued.
    EXPECT_EQ(TestSupport::readFile(store->itemsFile()), encodeHistory(store->items()));

    // A save after the write was taken gets a write of its own.
    store->addText(QStringLiteral("third"), safari);
    // The earlier write has already run and cannot carry the third text, so a new job must be
    // waiting.
    EXPECT_EQ(queue.pendingCount(), 1);
    queue.runAll();
    const auto saved = savedItems();
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, store->items());
}

TEST_F(HistoryStoreTest, ThumbnailsAreDecodedOffTheMainThreadAtTheSizeTheyFill)
{
    store->addPNG(PictureFixtures::png(2000, 1000), std::nullopt);
    const ClipItem big = store->items().first();
    // Wider in shape than the picture, so that filling the box and fitting inside it give
    // different sizes.
    const QSize box(400, 150);
    QList<std::pair<QString, bool>> finished;
    QObject::connect(store.get(), &HistoryStore::thumbnailFinished, [&](const QString &name, bool made) {
        finished.append({name, made});
    });

    // Nothing is decoded on the caller's thread, and asking again starts no second decode.
    EXPECT_TRUE(store->thumbnail(big, box).isNull());
    EXPECT_TRUE(store->thumbnail(big, box).isNull());
    // Two requests for the same picture and box share one job.
    EXPECT_EQ(fake.fakeDispatcher.queue(QStringLiteral("com.quorint.tavelko.thumbnails")).pendingCount(), 1);
    fake.settle();
    ASSERT_EQ(finished, (QList<std::pair<QString, bool>> {{*big.imageName, true}}));

    // Thumbnails are made in device pixels, so the expected size depends on the screen: twice the
    // points when there is none, otherwise the ratio of the primary screen.
    const double scale
        = QGuiApplication::screens().isEmpty() ? 2.0 : QGuiApplication::primaryScreen()->devicePixelRatio();
    const QImage thumbnail = store->thumbnail(big, box);
    // Filling 400 x 150 points keeps the aspect ratio: the width decides.
    EXPECT_EQ(thumbnail.size(), QSize(400, 200) * scale);
    EXPECT_EQ(thumbnail.devicePixelRatio(), scale);
    // An equal cache key means the same image came back, not a second decode that looks alike.
    EXPECT_EQ(store->thumbnail(big, box).cacheKey(), thumbnail.cacheKey());

    // A picture smaller than its box is never enlarged.
    fake.advance(1);
    store->addPNG(PictureFixtures::png(30, 20), std::nullopt);
    store->thumbnail(store->items().first(), box);
    fake.settle();
    EXPECT_EQ(store->thumbnail(store->items().first(), box).size(), QSize(30, 20));

    // A missing file gives nothing and caches nothing.
    ClipItem missing = big;
    missing.imageName = QStringLiteral("00000000-0000-0000-0000-000000000000.png");
    finished.clear();
    store->thumbnail(missing, box);
    fake.settle();
    EXPECT_EQ(finished, (QList<std::pair<QString, bool>> {{*missing.imageName, false}}));
    // With a file now under that name the same request succeeds, which shows that the earlier
    // failure was not remembered.
    QFile::copy(picturePath(big), picturePath(missing));
    store->thumbnail(missing, box);
    fake.settle();
    EXPECT_FALSE(store->thumbnail(missing, box).isNull());

    // A picture deleted while it decodes is not cached.
    store->thumbnail(big, QSize(100, 100));
    // Deleted between the request and the decode, so the result comes back for an entry that no
    // longer exists.
    store->deleteItem(big);
    fake.settle();
    EXPECT_TRUE(store->thumbnail(big, QSize(100, 100)).isNull());

    // An entry without an image name has nothing to decode and gives a null image.
    ClipItem text = big;
    text.imageName.reset();
    EXPECT_TRUE(store->thumbnail(text, box).isNull());
}

TEST(HistoryThumbnail, RotatedPicturesFillTheirBoxTheWayTheyAreShown)
{
    QTemporaryDir dir;
    // A JPEG stored sideways: 200 x 100 pixels, shown upright as 100 x 200.
    QImage stored(200, 100, QImage::Format_RGB32);
    stored.fill(Qt::red);
    const QString path = dir.filePath(QStringLiteral("turned.jpg"));
    QImageWriter writer(path, "jpeg");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(stored));
    // Shown as 100 x 200, the picture needs a factor of 0.5 to fill the width, giving 50 x 100.
    // Working from the stored 200 x 100 would give 100 x 50, so the turn has to be counted before
    // the size is chosen.
    const QImage image = HistoryStore::decodeThumbnail(path, QSize(50, 50), 1.0);
    EXPECT_EQ(image.size(), QSize(50, 100));
}

TEST(HistoryStoreOrder, PinnedAtAscending)
{
    const auto pinnedAt = [](std::optional<double> seconds) {
        ClipItem item;
        if (seconds)
            item.pinnedAt = Timestamp {*seconds};
        return item;
    };
    struct Case
    {
        std::optional<double> a;
        std::optional<double> b;
        bool expected;
    };
    // An entry without a pin time comes before one that has a time. Equal times, or two absent
    // ones, give false both ways, as a sort comparison must.
    const Case cases[] = {
        {1, 2, true},
        {2, 1, false},
        {1, 1, false},
        {std::nullopt, 1, true},
        {1, std::nullopt, false},
        {std::nullopt, std::nullopt, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HistoryStore::pinnedAtAscending(pinnedAt(c.a), pinnedAt(c.b)), c.expected);
}

// Copies the disk turns away stay listed, are said once with a heads-up, and are written when
// there is space again: nothing goes without a word.
TEST_F(HistoryStoreTest, CopiesMadeWhileTheDiskIsFullAreToldOnceAndWrittenLater)
{
    int told = 0;
    QObject::connect(store.get(), &HistoryStore::copiesNotWritten, [&] { ++told; });
    // Written while there is still room, so the file holds one entry to compare with once writes
    // start to fail.
    addTexts(1, QStringLiteral("before"));
    fake.settle();
    EXPECT_EQ(told, 0);

    FakeDiskSpace disk;
    disk.full = true;
    addTexts(2, QStringLiteral("full"));
    const QByteArray png = PictureFixtures::png(6, 6);
    store->addPNG(png, safari);
    fake.settle();
    // Two texts and a picture failed to be written, but the signal came once for the whole spell.
    // The list has four entries and the file still has one.
    EXPECT_EQ(told, 1);
    ASSERT_EQ(store->items().size(), 4);
    EXPECT_EQ(savedItems()->size(), 1);
    EXPECT_TRUE(pictureFiles().isEmpty());
    // Still full at the next try: nothing is said again.
    fake.advance(HistoryStore::writeRetryInterval);
    fake.settle();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(savedItems()->size(), 1);

    disk.full = false;
    fake.advance(HistoryStore::writeRetryInterval);
    fake.settle();
    ASSERT_EQ(savedItems()->size(), 4);
    EXPECT_EQ(savedItems(), store->items());
    // The picture's bytes were kept while its file could not be written, and the retry writes them
    // unchanged along with the list.
    EXPECT_EQ(TestSupport::readFile(picturePath(store->items().first())), png);
    EXPECT_EQ(told, 1);

    // A later spell of a full disk is told again.
    disk.full = true;
    addTexts(1, QStringLiteral("again"));
    fake.settle();
    EXPECT_EQ(told, 2);
}
