/*
 * Checks what a store makes of the files in its folder, what it writes back, and when. Most tests
 * write canvas.json or board.json by hand, open a store on them, compare its state, then save and
 * read the files again, so that content the store does not understand is followed through the
 * whole round trip. Others cover the write delay, stores marked as scratch, which send no notices
 * and write nothing, and the image cache shared between threads.
 */
#include "canvas_store_support.h"

#include <QDir>
#include <QJsonObject>
#include <limits>
#include <thread>

using namespace CanvasTest;

namespace {

// The ids mix upper and lower case on purpose: reading accepts both, and the store writes ids in
// upper case, which is why a saved id can be compared with this text directly.
const char *const noteA = "6BA7B810-9DAD-11D1-80B4-00C04FD430C1";
const char *const noteB = "6ba7b810-9dad-11d1-80b4-00c04fd430c2";
const char *const sticker = "6BA7B810-9DAD-11D1-80B4-00C04FD430C3";

// The rest has to be empty or begin with a comma. It may repeat a key: the tests rely on the later
// value winning, so a "width":0.5 in it replaces the 10.
QByteArray entry(const QByteArray &id, const QByteArray &rest)
{
    return QByteArray(R"({"id":")") + id + R"(","x":0,"y":0,"width":10,"height":10)" + rest + "}";
}

} // namespace

// Opens no store by itself, because the files usually have to be in place before the constructor
// reads them.
class CanvasStoreLoadTest : public StoreTest
{
};

TEST_F(CanvasStoreLoadTest, EntriesAreTakenKeptRawOrDroppedAndWrittenBackInOrder)
{
    // The entries have the indexes 0 to 12. Taken as items are 0, 8, 9 and 11, the last an arrow
    // from a note to itself. Kept raw are 4, 5 and 12, dropped are the others. The first sticker
    // has no position or size and is still kept, since its kind is not one the store knows.
    const QByteArray canvas = "[" + entry(noteA, R"(,"text":"a","color":"yellow","future":{"k":[1,2]})") + ","
        + R"({"x":1},)" + "5," + R"("text",)"
        + R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C9","kind":"sticker","serial":9007199254740993},)"
        + entry(sticker, R"(,"kind":"sticker","text":"s")") + ","
        + R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","kind":"frame","x":0,"y":0,"height":5},)"
        + entry(noteB, R"(,"text":"b","width":0.5)") + ","
        + entry("6BA7B810-9DAD-11D1-80B4-00C04FD430C4", R"(,"text":"b")") + ","
        + entry("6BA7B810-9DAD-11D1-80B4-00C04FD430D1",
            R"(,"kind":"arrow","from":"6BA7B810-9DAD-11D1-80B4-00C04FD430C1","to":"6BA7B810-9DAD-11D1-80B4-00C04FD430C4")")
        + ","
        + entry("6BA7B810-9DAD-11D1-80B4-00C04FD430D2",
            R"(,"kind":"arrow","from":"6BA7B810-9DAD-11D1-80B4-00C04FD430C4","to":"6BA7B810-9DAD-11D1-80B4-00C04FD43000")")
        + ","
        + entry("6BA7B810-9DAD-11D1-80B4-00C04FD430D3",
            R"(,"kind":"arrow","from":"6BA7B810-9DAD-11D1-80B4-00C04FD430C1","to":"6BA7B810-9DAD-11D1-80B4-00C04FD430C1")")
        + ","
        + entry("6BA7B810-9DAD-11D1-80B4-00C04FD430D4",
            R"(,"kind":"arrow","from":"6BA7B810-9DAD-11D1-80B4-00C04FD430C1","to":"6BA7B810-9DAD-11D1-80B4-00C04FD430C3")")
        + "]";
    writeCanvas(canvas);
    open();

    const QList<QUuid> expected {QUuid::fromString(QLatin1String(noteA)),
        QUuid::fromString(QLatin1String("6BA7B810-9DAD-11D1-80B4-00C04FD430C4")),
        QUuid::fromString(QLatin1String("6BA7B810-9DAD-11D1-80B4-00C04FD430D1")),
        QUuid::fromString(QLatin1String("6BA7B810-9DAD-11D1-80B4-00C04FD430D3"))};
    EXPECT_EQ(idsOf(store->items()), expected);
    // {"x":1}, 5, "text", the frame without width and the too narrow note; the arrow to a
    // missing item goes uncounted.
    EXPECT_EQ(store->droppedCount(), 5);
    // Both sticker entries and the arrow that points at one of them.
    ASSERT_EQ(store->preserved().size(), 3);

    ASSERT_TRUE(store->saveItems());
    const QJsonArray saved = savedCanvas();
    const QJsonArray original = QJsonDocument::fromJson(canvas).array();
    // Four items come first, then the three raw entries in their file order, which puts original
    // entries 4, 5 and 12 at 4, 5 and 6.
    ASSERT_EQ(saved.size(), 7);
    EXPECT_EQ(saved[0].toObject().value(QStringLiteral("future")),
        QJsonObject({{QStringLiteral("k"), QJsonArray {1, 2}}}));
    EXPECT_EQ(saved[0].toObject().value(QStringLiteral("id")), QLatin1String(noteA));
    EXPECT_EQ(saved[4], original[4]);
    // The number is 2^53 + 1, which a double cannot hold: a trip through one would write ...992.
    // The file's text is searched, so that no conversion in the test can hide the loss.
    EXPECT_TRUE(TestSupport::readFile(path(QStringLiteral("canvas.json"))).contains("9007199254740993"));
    EXPECT_EQ(saved[5], original[5]);
    EXPECT_EQ(saved[6], original[12]);
}

// A large canvas is read in parts at once; what each entry becomes, and the order of the items,
// the raw entries and the unrecognised keys, must not depend on where the parts meet.
TEST_F(CanvasStoreLoadTest, ALargeCanvasIsReadAsASmallOneIs)
{
    // Odd and well above the other tests' sizes, so the entries cannot be split into equal halves.
    constexpr int count = 7001;
    QByteArray canvas = "[";
    QList<QUuid> expectedItems;
    QList<QUuid> expectedRaw;
    QHash<QUuid, int> expectedFuture;
    int expectedDropped = 0;
    for (int i = 0; i < count; ++i) {
        const QUuid id = QUuid::createUuid();
        const QByteArray idText = id.toString(QUuid::WithoutBraces).toLatin1();
        if (i > 0)
            canvas += ',';
        // The divisors share no factor, so the kinds fall at ever different distances and an error
        // at a seam would show wherever it lies. The order of the branches counts: 38 leaves 3 by
        // 7 and also 5 by 11, and is a sticker.
        if (i % 7 == 3) {
            canvas += entry(idText, R"(,"kind":"sticker")");
            expectedRaw.append(id);
        } else if (i % 11 == 5) {
            canvas += entry(idText, R"(,"text":"narrow","width":0.5)");
            ++expectedDropped;
        } else if (i % 13 == 1) {
            canvas += entry(
                idText, QByteArray(R"(,"text":"n","color":"blue","future":)" + QByteArray::number(i)));
            expectedItems.append(id);
            // The value is the entry's own index, so a key that ended up with the wrong item would
            // be noticed.
            expectedFuture.insert(id, i);
        } else {
            canvas += entry(idText, R"(,"text":"n","color":"yellow")");
            expectedItems.append(id);
        }
    }
    writeCanvas(canvas + "]");
    open();

    EXPECT_EQ(idsOf(store->items()), expectedItems);
    EXPECT_EQ(store->droppedCount(), expectedDropped);
    QList<QUuid> raw;
    // The raw entries are compared as a list, order included, while the unrecognised keys below
    // are matched by id.
    for (const QJsonValue &entry : store->preserved())
        raw.append(QUuid::fromString(entry.toObject().value(QStringLiteral("id")).toString()));
    EXPECT_EQ(raw, expectedRaw);
    ASSERT_TRUE(store->saveItems());
    QHash<QUuid, int> future;
    for (const QJsonValue &saved : savedCanvas()) {
        const QJsonObject object = saved.toObject();
        if (object.contains(QStringLiteral("future")))
            future.insert(QUuid::fromString(object.value(QStringLiteral("id")).toString()),
                object.value(QStringLiteral("future")).toInt());
    }
    EXPECT_EQ(future, expectedFuture);
}

// An arrow may end at an arrow: when the load drops that arrow, the one naming it goes too and
// is counted, in either file order, so the document is marked incomplete instead of losing it
// silently at the next save.
TEST_F(CanvasStoreLoadTest, AnArrowAtAnArrowTheLoadDropsIsDroppedAndCounted)
{
    const auto arrowEntry = [](const char *id, const char *from, const char *to) {
        const QByteArray rest = QByteArray(R"(,"kind":"arrow","from":")") + from + R"(","to":")" + to + "\"";
        return entry(id, rest.constData());
    };
    const char *const broken = "6BA7B810-9DAD-11D1-80B4-00C04FD430E1";
    const char *const atBroken = "6BA7B810-9DAD-11D1-80B4-00C04FD430E2";
    // No entry has this id, so the arrow called broken cannot be kept.
    const char *const missing = "6BA7B810-9DAD-11D1-80B4-00C04FD43000";
    const QByteArray note = entry(noteA, R"(,"text":"a","color":"yellow")");
    // With the broken arrow second, the arrow naming it is read while its end still seems to
    // exist, so one pass in file order would not be enough.
    for (const bool brokenFirst : {true, false}) {
        const QByteArray first = arrowEntry(broken, noteA, missing);
        const QByteArray second = arrowEntry(atBroken, noteA, broken);
        writeCanvas("[" + note + "," + (brokenFirst ? first + "," + second : second + "," + first) + "]");
        open();
        ASSERT_EQ(store->items().size(), 1) << brokenFirst;
        // Only the arrow at the broken arrow counts. The broken one itself ends at a missing item
        // and goes uncounted.
        EXPECT_EQ(store->droppedCount(), 1) << brokenFirst;
        EXPECT_TRUE(store->preserved().isEmpty());
    }
}

TEST_F(CanvasStoreLoadTest, UnrecognisedKeysStayWithTheirItemButNotWithCopies)
{
    writeCanvas("[" + entry(noteA, R"(,"text":"a","color":"yellow","future":7)") + "]");
    open();
    store->select(QUuid::fromString(QLatin1String(noteA)));
    store->duplicateSelection();
    // Duplicating selects the copy, so this moves the copy and leaves the original in place.
    store->moveSelection(5, 5);
    ASSERT_TRUE(store->saveItems());
    const QJsonArray saved = savedCanvas();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].toObject().value(QStringLiteral("future")), 7);
    // Items are followed by their copies in the file: index 1 is the duplicate, which has an id of
    // its own and no claim to the foreign key.
    EXPECT_FALSE(saved[1].toObject().contains(QStringLiteral("future")));
}

TEST_F(CanvasStoreLoadTest, UnreadableCanvasFilesGiveAnEmptyCanvas)
{
    // Valid JSON of the wrong type, text that is no JSON, and an empty file. None of them has
    // entries, so nothing counts as dropped either.
    for (const QByteArray &content : {QByteArray("{}"), QByteArray("not json"), QByteArray()}) {
        writeCanvas(content);
        open();
        EXPECT_TRUE(store->items().isEmpty());
        EXPECT_EQ(store->droppedCount(), 0);
        EXPECT_TRUE(store->preserved().isEmpty());
    }
}

TEST_F(CanvasStoreLoadTest, BoardSettingsKeepForeignKeysAndFormat)
{
    struct Case
    {
        const char *board;
        CanvasMeta meta;
        QJsonObject written;
    };
    // The format written is the one read if that is a whole number above 2, otherwise 2: 7 stays,
    // 1 is raised, "3" and 3.5 are ignored. One known key of the wrong type discards the known
    // settings together: with "zoom" as text, "light" is lost too, while the foreign "grid" is
    // kept.
    const Case cases[] = {
        {R"({"zoom":2,"format":7,"grid":"dots"})", CanvasMeta {2, {}, {}, {}, {}},
            QJsonObject {{QStringLiteral("zoom"), 2}, {QStringLiteral("format"), 7},
                {QStringLiteral("grid"), QStringLiteral("dots")}}},
        {R"({"zoom":2,"format":1})", CanvasMeta {2, {}, {}, {}, {}},
            QJsonObject {{QStringLiteral("zoom"), 2}, {QStringLiteral("format"), 2}}},
        {R"({"format":"3"})", CanvasMeta {}, QJsonObject {{QStringLiteral("format"), 2}}},
        {R"({"format":3.5})", CanvasMeta {}, QJsonObject {{QStringLiteral("format"), 2}}},
        {R"({"zoom":"2","light":true,"grid":1})", CanvasMeta {},
            QJsonObject {{QStringLiteral("grid"), 1}, {QStringLiteral("format"), 2}}},
        {"[1]", CanvasMeta {}, QJsonObject {{QStringLiteral("format"), 2}}},
        {"", CanvasMeta {}, QJsonObject {{QStringLiteral("format"), 2}}},
    };
    for (const Case &c : cases) {
        writeBoard(c.board);
        open();
        EXPECT_EQ(store->meta, c.meta) << c.board;
        // Nothing was changed since opening, so what is written shows purely how the file was
        // read.
        ASSERT_TRUE(store->saveMeta());
        EXPECT_EQ(savedBoard(), c.written) << c.board;
    }
}

TEST_F(CanvasStoreLoadTest, PicturesMissingFromTheFolderAreNoted)
{
    CanvasItem picture = note(0, 0);
    picture.imageName = QStringLiteral("here.png");
    // A picture item has an image name and no text, so the note's text is taken away.
    picture.text.reset();
    CanvasItem gone = picture;
    gone.id = QUuid::createUuid();
    gone.imageName = QStringLiteral("gone.png");
    openWith({picture, gone});
    ASSERT_TRUE(store->saveItems());
    // Written after the save and before load(), so at loading time just one of the two pictures is
    // in the folder.
    ASSERT_TRUE(TestSupport::writeFile(path(QStringLiteral("here.png")), "png"));
    store->load();
    // A missing picture does not cost the item: both stay, and only the name is noted.
    EXPECT_EQ(store->items().size(), 2);
    EXPECT_EQ(store->missingAtOpen(), QSet<QString> {QStringLiteral("gone.png")});
}

TEST_F(CanvasStoreLoadTest, LoadResetsEditingStateAndTellsTheDocument)
{
    const CanvasItem a = note(0, 0);
    openWith({a});
    ASSERT_TRUE(store->saveItems());
    int gone = 0;
    // An empty set adds 1 and any other adds 100, so a final 1 means exactly one call, with an
    // empty set.
    store->onItemsGone = [&gone](const QSet<QUuid> &ids) { gone += ids.isEmpty() ? 1 : 100; };
    store->select(a.id);
    store->setEditingID(a.id);
    store->setDraft(a.id, QRectF(1, 1, 5, 5));
    store->load();
    EXPECT_TRUE(store->selectedIDs().isEmpty());
    EXPECT_FALSE(store->editingID());
    EXPECT_TRUE(store->drafts().isEmpty());
    EXPECT_EQ(gone, 1);
}

TEST_F(CanvasStoreLoadTest, WritesAreDebouncedToOneAfterTheLastChange)
{
    const CanvasItem a = note(0, 0);
    openWith({a});
    store->select(a.id);
    const QString file = path(QStringLiteral("canvas.json"));
    // The moves span a full second, well over the delay, but come 0.1 apart, and each one starts
    // the wait again.
    for (int i = 0; i < 10; ++i) {
        store->moveSelection(1, 0);
        fake.advance(0.1);
        EXPECT_FALSE(QFile::exists(file)) << i;
    }
    // 0.1 has passed since the last move, so this makes 0.399 and the next step completes the 0.4.
    fake.advance(0.299);
    EXPECT_FALSE(QFile::exists(file));
    fake.advance(0.001);
    // The end of the delay only hands the save to the writer's queue; the file is there once that
    // work has run too.
    fake.settle();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(savedCanvas()[0].toObject().value(QStringLiteral("x")), 10);
    // Ten moves count as ten changes although they led to one write. Setting the items in
    // openWith() is not counted.
    EXPECT_EQ(store->changeCount(), 10);
}

TEST_F(CanvasStoreLoadTest, ScratchStoreSendsNoNoticesAndNeverWrites)
{
    const CanvasItem a = note(0, 0);
    openWith({a});
    store->isScratch = true;
    store->select(a.id);
    store->moveSelection(3, 3);
    // Far beyond the write delay, so a save that was merely waiting would have happened by now.
    fake.advance(5);
    EXPECT_EQ(store->items().first().x, 3);
    EXPECT_EQ(store->changeCount(), 0);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("canvas.json"))));
}

TEST_F(CanvasStoreLoadTest, ScratchStoreWorksOnAWorkerThread)
{
    QTemporaryDir scratch;
    QList<CanvasItem> result;
    std::thread worker([&] {
        CanvasStore store(scratch.path());
        // Set before the first edit, so that none of the edits on this thread can notify the
        // document or schedule a write.
        store.isScratch = true;
        store.setItems({note(0, 0), note(500, 0)});
        store.selectAll();
        store.duplicateSelection();
        store.moveSelection(10, 0);
        // The items are copied out because the store is destroyed at the end of the worker; the
        // test reads them only after the join.
        result = store.items();
    });
    worker.join();
    ASSERT_EQ(result.size(), 4);
    // The copies follow the two notes and are selected. The first copy is 24 to the right of its
    // note and then moved by 10: 0 + 24 + 10.
    EXPECT_EQ(result[2].x, 34);
    // Nothing was posted to the main queue, which belongs to another thread.
    EXPECT_EQ(fake.fakeMainQueue.pendingCount(), 0);
}

TEST_F(CanvasStoreLoadTest, AnItemThatCannotBeEncodedFailsTheSaveAndKeepsTheLastFile)
{
    CanvasItem ink;
    ink.id = QUuid::createUuid();
    ink.kind = QStringLiteral("ink");
    ink.strokes = QList<QList<double>> {{0, 0, 1, 1}};
    ink.width = ink.height = 10;
    openWith({ink});
    // This first save has to succeed, so that there is a file the failed one could damage.
    ASSERT_TRUE(store->saveItems());
    const QByteArray before = TestSupport::readFile(path(QStringLiteral("canvas.json")));

    // JSON has no way to write NaN, so the item cannot be encoded and the save has to give up
    // before it touches the file.
    ink.strokes = QList<QList<double>> {{0, 0, 1, std::numeric_limits<double>::quiet_NaN()}};
    store->setItems({ink});
    EXPECT_FALSE(store->saveItems());
    EXPECT_EQ(TestSupport::readFile(path(QStringLiteral("canvas.json"))), before);
}

TEST(ImageCache, StaysWithinItsCostAndServesOtherThreads)
{
    ImageCache cache(1000);
    const QImage image(10, 10, QImage::Format_ARGB32); // 400 bytes
    // Two images cost 800 and a third would make 1200, so at most two can stay. The newest is
    // still there and the first has been pushed out.
    for (int i = 0; i < 5; ++i)
        cache.insert(QString::number(i), image);
    EXPECT_LE(cache.totalCost(), 1000);
    EXPECT_TRUE(cache.object(QStringLiteral("4")));
    EXPECT_FALSE(cache.object(QStringLiteral("0")));

    bool seen = false;
    std::thread reader([&] { seen = cache.object(QStringLiteral("4")).has_value(); });
    // The flag is a plain bool; joining before it is read is what makes the reader's result
    // visible here.
    reader.join();
    EXPECT_TRUE(seen);
}
