/*
 * Checks how a canvas becomes a preview picture or a PDF, by decoding the bytes the store returns
 * or writes and probing sizes and single pixels. A test fills the store, then asks for a rendering
 * directly or lets a save lead to one. On the save path the virtual clock must first pass the
 * preview delay and the fake preview queue must then be run by hand, so the waiting and the
 * drawing can be observed apart.
 */
#include "canvas_store_support.h"
#include "history/picture_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QUrl>

using namespace CanvasTest;

namespace {

QImage decoded(const QByteArray &png)
{
    return QImage::fromData(png, "PNG");
}

// A picture whose left half is red and right half blue.
QByteArray halves()
{
    // A new QImage holds undefined pixels, so the fill has to cover it all before the red half
    // goes on top.
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The painter is a temporary: it ends with this statement, so the image is finished before it
    // is encoded.
    QPainter(&image).fillRect(0, 0, 100, 100, Qt::red);
    return PictureFixtures::encoded(image, "png");
}

// The limits leave room for colours shifted a little by scaling; a blend of red and blue passes
// neither this check nor bluish().
bool reddish(QRgb pixel)
{
    return qRed(pixel) > 200 && qBlue(pixel) < 60;
}

bool bluish(QRgb pixel)
{
    return qBlue(pixel) > 200 && qRed(pixel) < 60;
}

} // namespace

class CanvasStoreRenderTest : public StoreTest
{
protected:
    void SetUp() override { open(); }
    // The fake dispatcher finds queues by name, so this text must equal the name the store uses
    // for its preview work.
    FakeSerialQueue &previewQueue()
    {
        return fake.fakeDispatcher.queue(QStringLiteral("tavelko.canvas.preview"));
    }
    QString previewFile() const { return path(QStringLiteral("preview.png")); }
};

TEST_F(CanvasStoreRenderTest, ContentBoundsLeaveOutArrowsAndGrowBySixPercent)
{
    const CanvasItem a = note(0, 0, 100, 50);
    EXPECT_FALSE(contentBounds({}));
    EXPECT_FALSE(contentBounds({arrow(a, a)}));
    // The margin is 6% of the longer side, on all four sides: 100 gives 6, and the height of 400
    // in the next check gives 24.
    EXPECT_EQ(contentBounds({a, arrow(a, a)}), QRectF(-6, -6, 112, 62));
    EXPECT_EQ(contentBounds({note(0, 0, 100, 100), note(200, 300, 100, 100)}), QRectF(-24, -24, 348, 448));
}

TEST_F(CanvasStoreRenderTest, PreviewSizeAndBackgroundFollowTheTheme)
{
    store->setItems({note(0, 0, 100, 50)});
    const QImage dark = decoded(store->previewPNG(std::nullopt, std::nullopt, 640));
    // The number passed is the longer side in pixels. The bounds are 112 by 62, so the height is
    // 640 * 62 / 112, about 354.
    EXPECT_EQ(dark.size(), QSize(640, 354));
    // Pixel (1, 1) lies in the margin, some 34 pixels wide at this scale, so it shows the
    // background and not the note.
    EXPECT_EQ(qRed(dark.pixel(1, 1)), 28);
    EXPECT_EQ(qAlpha(dark.pixel(1, 1)), 255);
    const QImage light = decoded(store->previewPNG(std::nullopt, true, 1400));
    EXPECT_EQ(light.width(), 1400);
    EXPECT_EQ(qRed(light.pixel(1, 1)), 245);
    // An empty list means nothing to draw and gives no bytes, whereas nullopt above stands for the
    // store's own items.
    EXPECT_TRUE(store->previewPNG(QList<CanvasItem> {}, true, 640).isEmpty());
    EXPECT_TRUE(store->pdfData(QList<CanvasItem> {}, true).isEmpty());
}

TEST_F(CanvasStoreRenderTest, PdfIsOnePageOfTheContentSize)
{
    store->setItems({note(0, 0, 100, 50)});
    const QByteArray pdf = store->pdfData(std::nullopt, std::nullopt);
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    // The character after "Page" is part of each pattern, since a bare "/Type /Page" would also
    // count the "/Type /Pages" tree node.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page/"), 1);
    const qsizetype box = pdf.indexOf("/MediaBox [");
    ASSERT_GE(box, 0);
    // The 11 skips "/MediaBox [" itself, leaving the four numbers up to the closing bracket; the
    // last two are the page's width and height.
    const QList<QByteArray> numbers
        = pdf.mid(box + 11, pdf.indexOf(']', box) - box - 11).simplified().split(' ');
    ASSERT_EQ(numbers.size(), 4);
    EXPECT_EQ(numbers[2].toDouble(), 112);
    EXPECT_EQ(numbers[3].toDouble(), 62);
}

TEST_F(CanvasStoreRenderTest, PicturesAreTurnedThenMirrored)
{
    store->placePicture(halves(), std::nullopt, QRectF(0, 0, 1000, 1000));
    CanvasItem picture = store->items().first();
    picture.x = 0;
    picture.y = 0;
    picture.width = 100;
    picture.height = 200;
    // One quarter turn clockwise brings the red left half to the top. Mirroring comes after it, so
    // flipH swaps the sides and leaves red on top, while flipV puts red below. Mirrored before the
    // turn, the two flips would change places.
    picture.quarterTurns = 1;
    struct Case
    {
        bool flipH, flipV, redOnTop;
    };
    for (const Case c : {Case {false, false, true}, Case {true, false, true}, Case {false, true, false}}) {
        picture.flipH = c.flipH;
        picture.flipV = c.flipV;
        const QImage image = decoded(store->previewPNG(QList<CanvasItem> {picture}, true, 224));
        // The margin is 12, 6% of 200, so a longer side of 224 draws at one pixel per unit. Rows
        // 60 and 164 then fall well inside the upper and lower halves.
        ASSERT_EQ(image.size(), QSize(124, 224));
        const QRgb top = image.pixel(62, 60);
        const QRgb bottom = image.pixel(62, 164);
        EXPECT_EQ(reddish(top), c.redOnTop) << c.flipH << c.flipV;
        EXPECT_EQ(bluish(bottom), c.redOnTop) << c.flipH << c.flipV;
    }
}

TEST_F(CanvasStoreRenderTest, SavesAreDebouncedIntoOneRendering)
{
    store->setItems({note(0, 0)});
    store->saveItems();
    fake.advance(1);
    store->saveItems();
    // The second save restarted the wait: 2.4 seconds have passed since the first save but only
    // 1.4 since the second, short of the 1.5 needed.
    fake.advance(1.4);
    EXPECT_EQ(previewQueue().pendingCount(), 0);
    fake.advance(0.2);
    EXPECT_EQ(previewQueue().pendingCount(), 1);
    previewQueue().runAll();
    EXPECT_FALSE(decoded(TestSupport::readFile(previewFile())).isNull());
    EXPECT_FALSE(store->previewDirty);

    // Nothing to draw removes the picture.
    store->setItems({});
    store->changed();
    // changed() leads to a save after 0.4 seconds, and the preview wait of 1.5 starts only from
    // there.
    fake.advance(0.4 + 1.5);
    previewQueue().runAll();
    EXPECT_FALSE(QFile::exists(previewFile()));
}

TEST_F(CanvasStoreRenderTest, ARenderQueuedForAClosedStoreWritesNothing)
{
    store->setItems({note(0, 0)});
    store->saveItems();
    fake.advance(1.5);
    EXPECT_EQ(previewQueue().pendingCount(), 1);
    // The rendering is still waiting in the queue when its store is destroyed.
    store.reset();
    EXPECT_FALSE(QFile::exists(previewFile()));
}

TEST_F(CanvasStoreRenderTest, MissingPreviewIsWrittenOnDemandOnly)
{
    store->setItems({note(0, 0)});
    // These bytes are no picture, so finding them unchanged shows that an existing file is left
    // alone, whatever it holds.
    ASSERT_TRUE(TestSupport::writeFile(previewFile(), "old"));
    store->writePreviewIfMissing();
    EXPECT_EQ(TestSupport::readFile(previewFile()), "old");
    QFile::remove(previewFile());
    store->writePreviewIfMissing();
    // Neither the clock nor a queue is moved here: the file has to be complete when the call
    // returns.
    EXPECT_EQ(decoded(TestSupport::readFile(previewFile())).width(), 640);
}

// Renders a canvas of every kind and keeps it beside the test binary for a person to look at.
TEST_F(CanvasStoreRenderTest, MixedCanvasForInspection)
{
    const QRectF view(0, 0, 1200, 800);
    store->addFrame(view);
    store->addNote(view);
    store->setNoteFill(store->items().last().id, true);
    store->addNoteMark(store->items().last().id,
        NoteMark {{0.1, 0.8, 0.5, 0.6, 0.9, 0.85}, QStringLiteral("white"), 4, std::nullopt});
    store->addNote(view);
    store->setNoteColor(store->items().last().id, QStringLiteral("rose"));
    const QUuid text = store->startText({200, 120});
    store->commitNewText(text, QStringLiteral("A text box in the system font"));
    store->placePicture(halves(), std::nullopt, view);
    // A new frame goes to the front of the list, so index 1 is the first note.
    store->connectItems(store->items()[1].id, store->items().last().id);
    store->addInk(
        {{100, 600}, {200, 650}, {300, 600}, {400, 680}}, false, QStringLiteral("blue"), std::nullopt);
    store->addInk({{100, 700}, {400, 700}}, true, QStringLiteral("orange"), std::nullopt);
    store->addLink(QUrl(QStringLiteral("https://example.org/page")), false, view);
    store->addLink(QUrl(QStringLiteral("https://example.org/article")), false, view);
    // Only the second link gets a title and picture, so the canvas shows a link card with a
    // preview and one without.
    store->storeLinkPreview(store->items().last().id, QStringLiteral("An article with a picture"), halves());
    const QByteArray png = store->previewPNG(std::nullopt, std::nullopt, 640);
    ASSERT_FALSE(png.isEmpty());
    const QString out
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("rendered-preview.png"));
    EXPECT_TRUE(TestSupport::writeFile(out, png));
    EXPECT_FALSE(store->pdfData(std::nullopt, true).isEmpty());
}
