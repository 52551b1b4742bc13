#include "canvas_store_support.h"
#include "file_modes.h"
#include "history/picture_fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <limits>

using namespace CanvasTest;

namespace {

FakeSerialQueue &writer()
{
    return static_cast<FakeSerialQueue &>(CanvasStore::saveQueue());
}

double savedX(const QJsonArray &canvas)
{
    return canvas.first().toObject().value(QStringLiteral("x")).toDouble();
}

} // namespace

class CanvasStoreSaveTest : public StoreTest
{
protected:
    QString canvasFile() const { return path(QStringLiteral("canvas.json")); }
    // One note, selected, on a fresh store.
    void openWithNote()
    {
        const CanvasItem a = note(0, 0);
        openWith({a});
        store->select(a.id);
    }
    // A move, then the write delay: the debounced save is handed to the writer.
    void moveAndWait(double dx)
    {
        store->moveSelection(dx, 0);
        fake.advance(CanvasStore::writeDelay);
    }
};

TEST_F(CanvasStoreSaveTest, TheDebouncedSaveIsEncodedAndWrittenByTheWriter)
{
    openWithNote();
    moveAndWait(5);
    // The UI thread handed the items over and went on: nothing is encoded or written yet.
    EXPECT_EQ(writer().pendingCount(), 1);
    EXPECT_FALSE(QFile::exists(canvasFile()));
    // What the writer holds is the state at the hand-over, whatever the store does since.
    store->moveSelection(7, 0);
    EXPECT_EQ(writer().runAll(), 1);
    EXPECT_EQ(savedX(savedCanvas()), 5);
    // The bytes are those a save on the spot writes.
    const QByteArray background = TestSupport::readFile(canvasFile());
    store->moveSelection(-7, 0);
    QByteArray written;
    ASSERT_TRUE(store->saveItems(&written));
    EXPECT_EQ(written, background);

    // A store that goes away finishes the saves it handed over.
    moveAndWait(1);
    ASSERT_EQ(writer().pendingCount(), 1);
    store.reset();
    EXPECT_EQ(writer().pendingCount(), 0);
    EXPECT_EQ(savedX(savedCanvas()), 6);
}

// Saves handed over one after another while the writer is behind, then how the burst ends.
TEST_F(CanvasStoreSaveTest, AfterABurstOfChangesTheFileHoldsTheLastState)
{
    const struct
    {
        const char *name;
        std::function<void(CanvasStore &)> end;
    } endings[] = {
        {"a save on the spot", [](CanvasStore &store) { EXPECT_TRUE(store.saveItems()); }},
        {"the writer catching up after the delay",
            [this](CanvasStore &) {
                fake.advance(CanvasStore::writeDelay);
                writer().runAll();
            }},
        {"waiting for the saves after the delay",
            [this](CanvasStore &store) {
                fake.advance(CanvasStore::writeDelay);
                store.finishSaves();
            }},
    };
    for (const auto &ending : endings) {
        SCOPED_TRACE(ending.name);
        QFile::remove(canvasFile());
        openWithNote();
        for (int i = 0; i < 4; ++i)
            moveAndWait(1);
        store->moveSelection(10, 0);
        EXPECT_EQ(writer().pendingCount(), 4);
        ending.end(*store);
        // Nothing older lands afterwards.
        writer().runAll();
        EXPECT_EQ(savedX(savedCanvas()), 14);
    }
}

// A save that cannot be written keeps the last file and says so, on the spot or in the
// background; a link in the file's place is replaced, never written through.
TEST_F(CanvasStoreSaveTest, ASaveThatCannotBeWrittenFailsAndKeepsWhatWasThere)
{
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("elsewhere.json"));
    const struct
    {
        const char *name;
        std::function<void(CanvasStore &)> spoil;
        bool fails;
    } cases[] = {
        {"an item that cannot be encoded",
            [](CanvasStore &store) {
                CanvasItem ink = store.items().first();
                ink.kind = QStringLiteral("ink");
                ink.strokes = QList<QList<double>> {{0, 0, 1, std::numeric_limits<double>::quiet_NaN()}};
                store.setItems({ink});
            },
            true},
        {"a folder where the file goes",
            [this](CanvasStore &) {
                QFile::remove(canvasFile());
                ASSERT_TRUE(QDir().mkpath(canvasFile() + QStringLiteral("/inside")));
            },
            true},
        {"a link where the file goes",
            [&](CanvasStore &) {
                ASSERT_TRUE(TestSupport::writeFile(target, "theirs"));
                QFile::remove(canvasFile());
                ASSERT_TRUE(QFile::link(target, canvasFile()));
            },
            false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(canvasFile());
        QDir(canvasFile()).removeRecursively();
        openWithNote();
        ASSERT_TRUE(store->saveItems());
        for (const bool background : {false, true}) {
            SCOPED_TRACE(background ? "in the background" : "on the spot");
            c.spoil(*store);
            const bool wasFolder = QFileInfo(canvasFile()).isDir();
            const QByteArray bytes = TestSupport::readFile(canvasFile());
            if (background) {
                moveAndWait(1);
                writer().runAll();
            } else {
                EXPECT_EQ(store->saveItems(), !c.fails);
            }
            EXPECT_EQ(QFileInfo(canvasFile()).isDir(), wasFolder);
            if (c.fails)
                EXPECT_EQ(TestSupport::readFile(canvasFile()), bytes);
            else
                EXPECT_FALSE(QFileInfo(canvasFile()).isSymLink());
            EXPECT_EQ(TestSupport::readFile(target), c.fails ? QByteArray() : QByteArray("theirs"));
        }
        // No half-written file is left beside it.
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("canvas.json.")),
            QStringList());
    }
}

// Another program moves the working folder away and links a folder of the user's in its place,
// and plants a link inside: every file the store writes still lands in the folder it holds, for
// this user alone, and the user's files stay as they were.
TEST_F(CanvasStoreSaveTest, WritesLandInTheFolderHeldNeverThroughALink)
{
    const TestSupport::ScopedUmask openMask(022);
    const QString working = path(QStringLiteral("working"));
    store = std::make_unique<CanvasStore>(working);
    store->setUndoManager(&undo);
    store->setItems({note(0, 0)});
    QTemporaryDir users;
    for (const char *name : {"canvas.json", "board.json", "preview.png"})
        ASSERT_TRUE(TestSupport::writeFile(users.filePath(QLatin1String(name)), "the user's"));
    const auto usersState = [&users] {
        QStringList state;
        for (const QString &name : QDir(users.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            state.append(
                name + QLatin1Char(' ') + QString::fromUtf8(TestSupport::readFile(users.filePath(name))));
        return state;
    };
    const QStringList before = usersState();
    const QString moved = path(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().rename(working, moved));
    ASSERT_TRUE(QFile::link(users.path(), working));
    ASSERT_TRUE(
        QFile::link(users.filePath(QStringLiteral("preview.png")), moved + QStringLiteral("/preview.png")));

    EXPECT_TRUE(store->saveItems());
    EXPECT_TRUE(store->saveMeta());
    store->writePreviewIfMissing();
    const CanvasItem pasted = picture(0, 0);
    store->paste({pasted}, {{*pasted.imageName, PictureFixtures::png(4, 4)}}, QRectF(0, 0, 800, 600));

    EXPECT_EQ(usersState(), before);
    for (const QString &name : {QStringLiteral("canvas.json"), QStringLiteral("board.json"),
             QStringLiteral("preview.png"), *pasted.imageName}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(QFileInfo(moved + QLatin1Char('/') + name).isSymLink());
        EXPECT_EQ(TestSupport::modeOf(moved + QLatin1Char('/') + name), 0600);
    }
    EXPECT_EQ(TestSupport::modeOf(moved), 0700);
    ASSERT_TRUE(QFile::remove(working));
}

// A write killed between naming its file and renaming it leaves a copy under a temporary name:
// the store clears such copies of its own files when it opens the folder, and nothing else.
TEST_F(CanvasStoreSaveTest, OpeningAFolderRemovesTheCopiesOfWritesCutShort)
{
    QTemporaryDir outside;
    const QString theirs = outside.filePath(QStringLiteral("theirs"));
    ASSERT_TRUE(TestSupport::writeFile(theirs, "the user's"));
    const struct
    {
        const char *name;
        bool leftover;
    } entries[] = {
        {"canvas.json.k3j2a", true},
        {"board.json.1z141z4", true},
        {"preview.png.0", true},
        {"a1B2-_c.png.zz9", true},
        {"canvas.json.1z141z4x", false},
        {"canvas.json.ABC", false},
        {"canvas.json.old-1", false},
        {"notes.txt.abc", false},
        {"bad name.png.abc", false},
        {"a.png", false},
    };
    writeCanvas("[]");
    for (const auto &[name, leftover] : entries)
        ASSERT_TRUE(TestSupport::writeFile(path(QLatin1String(name)), "a copy"));
    // Only regular files: a link of the same shape stays, and what it points to.
    ASSERT_TRUE(QFile::link(theirs, path(QStringLiteral("canvas.json.link1"))));

    open();
    for (const auto &[name, leftover] : entries)
        EXPECT_EQ(QFileInfo::exists(path(QLatin1String(name))), !leftover) << name;
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("canvas.json.link1"))).isSymLink());
    EXPECT_EQ(TestSupport::readFile(theirs), "the user's");
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("canvas.json"))));
}
