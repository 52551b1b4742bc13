/*
 * Copies items out of one canvas store and pastes them into the same store or a second one, with a
 * fake pasteboard in between. copySelection writes an encoded clipping, clipboard() decodes it
 * again, and pasteInto() hands its items and pictures to paste(). The two stores have separate
 * folders and undo managers, so whatever turns up in the second one must have travelled in the
 * clipping. The decoder is also fed hand-written JSON to pin down what it accepts.
 */
#include "canvas_store_support.h"

#include "app/app_state.h"
#include "canvas/model/canvas_clipping.h"
#include "history/clipboard_monitor.h"
#include "history/picture_fixtures.h"
#include "platform/pasteboard.h"

#include <QImage>

using namespace CanvasTest;
using PictureFixtures::png;

class CanvasStoreClipboardTest : public StoreTest
{
protected:
    void SetUp() override
    {
        open();
        target = std::make_unique<CanvasStore>(otherDir.path());
        target->setUndoManager(&otherUndo);
    }
    // The shared state outlives a single test and copying changes its monitor, so it is reset
    // before the next test reads lastChange.
    void TearDown() override { AppState::resetShared(); }

    // A missing entry and one that fails to decode both come back as an empty clipping, so callers
    // check the item count before relying on the content.
    CanvasClipping clipboard() const
    {
        const auto data = fake.fakePasteboard.data(canvasItemsPasteboardType);
        return data ? decodeClipping(*data).value_or(CanvasClipping {}) : CanvasClipping {};
    }
    void pasteInto(CanvasStore &store, const QRectF &view = QRectF(0, 0, 1000, 800))
    {
        const CanvasClipping clipping = clipboard();
        store.paste(clipping.items, clipping.pictures, view);
    }

    // The folder and the undo manager are declared before target because members are destroyed in
    // reverse order, and the store uses both.
    QTemporaryDir otherDir;
    UndoManager otherUndo;
    std::unique_ptr<CanvasStore> target;
};

TEST_F(CanvasStoreClipboardTest, CopyCarriesJoiningArrowsAndPastesCascade)
{
    const CanvasItem a = note(0, 0);
    const CanvasItem b = note(300, 0);
    CanvasItem loose = note(600, 0);
    // Only the first arrow has both ends in the selection {a, b}. The clipping therefore holds two
    // notes and one arrow, and the arrow to the loose note stays behind.
    store->setItems({a, b, arrow(a, b), arrow(a, loose), loose});
    store->setSelectedIDs({a.id, b.id});
    store->copySelection(fake.fakePasteboard);
    EXPECT_EQ(AppState::shared().monitor().lastChange, fake.fakePasteboard.changeCount());
    EXPECT_EQ(fake.fakePasteboard.string(), QStringLiteral("note\nnote"));
    ASSERT_EQ(clipboard().items.size(), 3);

    for (int paste = 1; paste <= 3; ++paste) {
        pasteInto(*store);
        const QList<CanvasItem> &items = store->items();
        const CanvasItem &copiedArrow = items.last();
        ASSERT_TRUE(copiedArrow.isArrow());
        EXPECT_EQ(store->selectedIDs().size(), 2);
        EXPECT_TRUE(store->selectedIDs().contains(*copiedArrow.from));
        // Each paste appends three items, so the third from the end is the copy of the note at x
        // 0. It lands at 24, 48 and then 72.
        EXPECT_EQ(items[items.size() - 3].x, 24.0 * paste);
        EXPECT_EQ(undo.undoActionName(), QStringLiteral("Paste Items"));
    }
    // A fresh copy restarts the cascade: the next paste is offset by 24 again, not by 96. A single
    // item also gets the shorter undo name.
    store->select(a.id);
    store->copySelection(fake.fakePasteboard);
    pasteInto(*store);
    EXPECT_EQ(store->items().last().x, 24);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Paste"));
}

TEST_F(CanvasStoreClipboardTest, PasteIntoAnotherCanvasBringsPicturesAndCentres)
{
    store->placePicture(png(40, 20), QUuid::createUuid(), QRectF(0, 0, 1000, 800));
    const CanvasItem picture = store->items().last();
    // The frame spans -50 to 1950 on both axes and so encloses the other three items. Selecting it
    // alone still copies all four.
    CanvasItem f = frame(-50, -50, 2000, 2000);
    CanvasItem grouped = note(100, 100);
    grouped.group = QUuid::createUuid();
    CanvasItem member = note(900, 900);
    member.group = grouped.group;
    store->setItems({f, picture, grouped, member});
    store->select(f.id);
    store->copySelection(fake.fakePasteboard);
    EXPECT_FALSE(fake.fakePasteboard.data(PasteboardType::png)) << "only the frame itself was selected";
    EXPECT_FALSE(fake.fakePasteboard.string()) << "a frame without text offers no plain object";

    target->setItems({frame(0, 0, 10, 10), note(0, 0)});
    pasteInto(*target, QRectF(0, 0, 400, 400));
    const QList<CanvasItem> &items = target->items();
    ASSERT_EQ(items.size(), 6);
    // The pasted frame goes in behind the existing frame but ahead of the note, while the other
    // pasted items follow at indexes 3 to 5.
    EXPECT_TRUE(items[1].isFrame()) << "after the last frame";
    EXPECT_EQ(items[1].rect().center(), QPointF(200, 200));
    EXPECT_FALSE(items[3].sourceID);
    EXPECT_TRUE(QFile::exists(QDir(otherDir.path()).filePath(*picture.imageName)));
    // Pasted members stay grouped with each other under a new group id, so they do not join the
    // group they were copied from.
    EXPECT_EQ(items[4].group, items[5].group);
    EXPECT_NE(items[4].group, grouped.group);
    EXPECT_EQ(target->selectedIDs().size(), 4);
}

TEST_F(CanvasStoreClipboardTest, APictureThatCouldNotBeCopiedIsNotPasted)
{
    CanvasItem missing = note(0, 0);
    missing.imageName = QStringLiteral("GONE.png");
    missing.text.reset();
    missing.color.reset();
    CanvasItem link;
    link.id = QUuid::createUuid();
    link.kind = QStringLiteral("link");
    link.url = QStringLiteral("https://example.org");
    link.linkImage = QStringLiteral("GONE2.png");
    link.width = 300;
    link.height = 96;
    store->setItems({missing, link});
    store->selectAll();
    store->copySelection(fake.fakePasteboard);
    EXPECT_EQ(fake.fakePasteboard.string(), QStringLiteral("https://example.org"));
    pasteInto(*target);
    ASSERT_EQ(target->items().size(), 1);
    EXPECT_TRUE(target->items()[0].isLink());
    // The link survives without its picture, whereas an item that is nothing but a missing picture
    // is dropped entirely.
    EXPECT_FALSE(target->items()[0].linkImage);
    EXPECT_TRUE(target->referencedPictureNames().isEmpty());
}

TEST_F(CanvasStoreClipboardTest, AClippingOfArrowsAloneAddsNothing)
{
    const CanvasItem a = note(0, 0);
    const CanvasItem b = note(300, 0);
    const CanvasItem joining = arrow(a, b);
    // Neither end of the arrow is among the pasted items, so nothing is added and no undo step is
    // left.
    target->paste({joining}, {}, QRectF(0, 0, 1000, 800));
    EXPECT_TRUE(target->items().isEmpty());
    EXPECT_FALSE(otherUndo.canUndo());
}

TEST_F(CanvasStoreClipboardTest, ClippingsAreDecodedStrictlyAndWithinALimit)
{
    const CanvasClipping clipping {{note(0, 0)}, {{QStringLiteral("A.png"), QByteArray("\x89PNG")}}};
    const QByteArray data = *encodeClipping(clipping);
    EXPECT_EQ(decodeClipping(data), clipping);
    EXPECT_TRUE(data.contains("\"pictures\":{\"A.png\":\"iVBORw==\"}"));
    // Both keys are required, each item must be complete, and picture data must be valid base64.
    // One bad entry rejects the whole clipping.
    EXPECT_FALSE(decodeClipping(R"({"items":[]})"));
    EXPECT_FALSE(decodeClipping(R"({"items":[{"id":"x"}],"pictures":{}})"));
    EXPECT_FALSE(decodeClipping(R"({"items":[],"pictures":{"A.png":"!!"}})"));
    // A name with a line break is never written into the working folder.
    const CanvasClipping trailing {{note(0, 0)}, {{QStringLiteral("A.png\n"), QByteArray("\x89PNG")}}};
    target->paste(trailing.items, trailing.pictures, QRectF(0, 0, 1000, 800));
    EXPECT_EQ(QDir(otherDir.path()).entryList(QDir::Files), QStringList());
    EXPECT_TRUE(decodeClipping(R"({"items":[],"pictures":{},"more":1})"));
    // Unknown keys are tolerated, as the line above shows, so the padding can only fail through
    // its size.
    QByteArray huge = R"({"items":[],"pictures":{},"pad":")";
    huge += QByteArray(CanvasClipping::maxBytes, 'a') + "\"}";
    EXPECT_FALSE(decodeClipping(huge));
}

TEST_F(CanvasStoreClipboardTest, CopyOneItem)
{
    CanvasItem f = frame(0, 0, 100, 100);
    f.title.reset();
    store->placePicture(png(40, 20), std::nullopt, QRectF(0, 0, 1000, 800));
    CanvasItem picture = store->items().last();
    // The crop keeps the left half of a 40 x 20 picture, which is why the copied PNG measures 20 x
    // 20.
    picture.crop = QRectF(0, 0, 0.5, 1);
    store->setItems({f, picture});
    store->copyItem(f.id);
    EXPECT_EQ(fake.fakePasteboard.string(), QString());
    EXPECT_EQ(AppState::shared().monitor().lastChange, fake.fakePasteboard.changeCount());
    store->copyItem(picture.id);
    EXPECT_EQ(QImage::fromData(*fake.fakePasteboard.data(PasteboardType::png)).size(), QSize(20, 20));
    EXPECT_FALSE(fake.fakePasteboard.data(canvasItemsPasteboardType));
}
