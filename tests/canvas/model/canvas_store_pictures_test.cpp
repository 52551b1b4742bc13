/*
 * Takes pictures through their life on a canvas: intake, placement, turning, cropping, thumbnails
 * and arrival from the clipboard history. placePicture works at once, while addPicture and addClip
 * prepare the file in the background and add the item later from the main queue. The tests step
 * through that with fakeDispatcher.runAll(), which does the background work, and fake.settle(),
 * which also lets the items land. Geometry tests skip intake: they write a file with pictureItem()
 * and hand the item to setItems(), so the shown size can differ from the pixel size.
 */
#include "canvas_store_support.h"

#include "history/history_fixtures.h"
#include "history/picture_fixtures.h"
#include "history/screen_scale.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <cstdint>
#include <limits>

using namespace CanvasTest;
using PictureFixtures::encoded;
using PictureFixtures::jpegWithOrientation;
using PictureFixtures::pngHeader;
using PictureFixtures::withoutResolution;

namespace {

QImage filled(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 80, 20));
    return image;
}

// Without a recorded resolution, so that a pixel is a point.
QByteArray png(int w, int h)
{
    return withoutResolution(encoded(filled(w, h), "PNG"));
}

// The centre is (500, 400), the point from which the expected positions below are worked out.
const QRectF view(0, 0, 1000, 800);

} // namespace

class CanvasStorePicturesTest : public StoreTest
{
protected:
    void SetUp() override { open(); }

    // Places the picture and returns the new item.
    CanvasItem place(const QByteArray &data, std::optional<QUuid> source = std::nullopt)
    {
        // The count is checked with EXPECT because ASSERT cannot be used in a function that
        // returns a value. If nothing was placed on an empty canvas, the caller gets a blank item.
        const qsizetype before = store->items().size();
        store->placePicture(data, source, view);
        EXPECT_EQ(store->items().size(), before + 1);
        return store->items().isEmpty() ? CanvasItem {} : store->items().last();
    }
    // Writes the file straight into the working folder and returns an item at (100, 50) that is
    // not yet in the store. Width and height are the shown size and need not match the pixels.
    CanvasItem pictureItem(const QByteArray &data, double w, double h)
    {
        const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".png");
        EXPECT_TRUE(TestSupport::writeFile(path(name), data));
        CanvasItem item;
        item.id = QUuid::createUuid();
        item.imageName = name;
        item.width = w;
        item.height = h;
        item.x = 100;
        item.y = 50;
        return item;
    }
    const CanvasItem &first() const { return store->items().first(); }
};

TEST_F(CanvasStorePicturesTest, PicturesAreSizedToTheViewWithAMinimumSide)
{
    struct Case
    {
        int w, h;
        QSizeF expected;
    };
    // Large pictures shrink to the view: 4000 x 3000 becomes 600 x 450. Tiny ones grow until the
    // short side is 24, so 10 x 2 becomes 120 x 24. The long side stops at 2400 even if that bends
    // the shape: 20000 x 100 would need 4800 x 24 and gets 2400 x 24.
    const Case cases[] = {{100, 20000, {24, 2400}}, {4000, 3000, {600, 450}}, {200, 100, {200, 100}},
        {10, 10, {24, 24}}, {10, 2, {120, 24}}, {20000, 100, {2400, 24}}, {2, 500, {24, 2400}}};
    for (const Case &c : cases) {
        // Emptying the canvas puts each picture in the middle of the view instead of one cascade
        // step further on.
        store->setItems({});
        const CanvasItem item = place(png(c.w, c.h));
        EXPECT_EQ(QSizeF(item.width, item.height), c.expected) << c.w << "x" << c.h;
        // The ratio comes from the placed size, not from the pixels: 20000 x 100 records 100, not
        // 200.
        EXPECT_DOUBLE_EQ(*item.ratio, c.expected.width() / c.expected.height());
        EXPECT_EQ(
            QPointF(item.x, item.y), QPointF(500 - c.expected.width() / 2, 400 - c.expected.height() / 2));
    }
}

TEST_F(CanvasStorePicturesTest, PlacedPictureKeepsItsBytesAndSource)
{
    const QByteArray jpeg = encoded(filled(30, 20), "JPEG");
    const QUuid source = QUuid::createUuid();
    const CanvasItem item = place(jpeg, source);
    ASSERT_TRUE(item.imageName);
    EXPECT_TRUE(isValidPictureName(*item.imageName));
    EXPECT_EQ(
        *item.imageName, item.imageName->toUpper().replace(QStringLiteral(".PNG"), QStringLiteral(".png")));
    // The first 36 characters are the UUID in the file name, which is separate from the item's own
    // id.
    EXPECT_NE(item.imageName->left(36), item.id.toString(QUuid::WithoutBraces).toUpper());
    // The JPEG bytes are stored unchanged although the file name ends in .png, so the format has
    // to be read from the content.
    EXPECT_EQ(TestSupport::readFile(path(*item.imageName)), jpeg);
    EXPECT_EQ(item.sourceID, source);
    EXPECT_TRUE(store->hasClip(source));
    EXPECT_EQ(store->selectedIDs(), QSet<QUuid> {item.id});
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Add"));

    const qsizetype count = store->items().size();
    store->placePicture("not a picture", source, view);
    EXPECT_EQ(store->items().size(), count);
}

TEST_F(CanvasStorePicturesTest, ResolutionTurnsPixelsIntoPoints)
{
    QImage image = filled(200, 100);
    image.setDotsPerMeterX(5669); // 144 dpi
    image.setDotsPerMeterY(5669);
    const CanvasItem item = place(encoded(image, "PNG"));
    // A point is 1/72 inch, so 200 pixels at 144 dpi make 100 points. 5669 dots per metre is a
    // shade under 144 dpi, hence the tolerance.
    EXPECT_NEAR(item.width, 100, 0.01);
    EXPECT_NEAR(item.height, 50, 0.01);
    // Without a recorded resolution a pixel is a point.
    EXPECT_EQ(pictureSizeInPoints(pngHeader(30, 20), QSize(30, 20)), QSizeF(30, 20));
}

TEST_F(CanvasStorePicturesTest, InsertionCascadesEverySixItems)
{
    QList<QPointF> origins;
    for (int i = 0; i < 7; ++i) {
        store->addText(QStringLiteral("t"), std::nullopt, view);
        origins.append({store->items().last().x, store->items().last().y});
    }
    // A text card is 260 x 120, so centring it at (500, 400) gives 500 - 130 = 370 and 400 - 60 =
    // 340. Each further item moves by 24 both ways, and the seventh starts over.
    EXPECT_EQ(origins[0], QPointF(370, 340));
    EXPECT_EQ(origins[1], QPointF(394, 364));
    EXPECT_EQ(origins[6], origins[0]);
    EXPECT_EQ(QSizeF(first().width, first().height), QSizeF(260, 120));
    EXPECT_FALSE(first().sourceID);
}

TEST_F(CanvasStorePicturesTest, IntakeReducesLargeAndTurnedPictures)
{
    // Two things call for a rewrite: a side that is too long, and an orientation tag that turns
    // the picture. Data that is not a picture reports false, so a false result does not mean that
    // it decodes.
    EXPECT_TRUE(CanvasStore::needsNormalizing(png(5000, 100)));
    EXPECT_TRUE(CanvasStore::needsNormalizing(jpegWithOrientation(30, 20, 6)));
    EXPECT_FALSE(CanvasStore::needsNormalizing(jpegWithOrientation(30, 20, 1)));
    EXPECT_FALSE(CanvasStore::needsNormalizing("junk"));

    const QByteArray upright = jpegWithOrientation(30, 20, 1);
    store->addPicture(upright, std::nullopt, view);
    store->addPicture(png(5000, 100), std::nullopt, view);
    store->addPicture(jpegWithOrientation(30, 20, 6), std::nullopt, view);
    // This has a header that gives a size but no picture that decodes, so it drops out during the
    // background work and leaves three items.
    store->addPicture(PictureFixtures::pngHeader(64, 64), std::nullopt, view);
    EXPECT_EQ(store->items().size(), 0) << "nothing is decoded on the main thread";
    fake.settle();
    ASSERT_EQ(store->items().size(), 3) << "a picture that does not decode is not placed";

    // The long side is cut to 4096, and 100 * 4096 / 5000 = 81.92 is rounded down to 81.
    // Orientation 6 is applied to the pixels, which turns 30 x 20 into 20 x 30. Both are written
    // anew as PNG, while the upright JPEG keeps its exact bytes.
    const QSize sizes[] = {{30, 20}, {4096, 81}, {20, 30}};
    for (qsizetype i = 0; i < 3; ++i) {
        const QByteArray stored = TestSupport::readFile(path(*store->items()[i].imageName));
        EXPECT_EQ(PictureFixtures::sizeOf(stored), sizes[i]) << i;
        EXPECT_EQ(PictureFixtures::formatOf(stored), i == 0 ? QByteArray("jpeg") : QByteArray("png")) << i;
        if (i == 0) {
            EXPECT_EQ(stored, upright);
        }
    }
}

TEST_F(CanvasStorePicturesTest, ReductionAfterTheStoreClosedIsDropped)
{
    store->addPicture(png(5000, 100), std::nullopt, view);
    // The store goes away while the reduction is still queued. Running the queue afterwards must
    // neither reach for the store nor leave a file behind.
    store.reset();
    fake.settle();
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.png")}).size(), 0);
}

TEST_F(CanvasStorePicturesTest, PictureFilesAreWrittenOffTheMainThread)
{
    const auto pictureFiles = [this] { return QDir(dir.path()).entryList({QStringLiteral("*.png")}); };
    store->addPicture(png(30, 20), std::nullopt, view);
    EXPECT_TRUE(pictureFiles().isEmpty());
    // Runs the background half alone: the file exists now, but the item is added only when the
    // main queue runs.
    fake.fakeDispatcher.runAll();
    ASSERT_EQ(pictureFiles().size(), 1);
    EXPECT_TRUE(store->items().isEmpty());
    fake.settle();
    ASSERT_EQ(store->items().size(), 1);
    EXPECT_EQ(store->items().first().imageName, pictureFiles().first());

    // A prepared picture whose file went with a replaced folder lands nothing.
    const auto prepared = CanvasStore::preparePicture(png(30, 20), store->pictureTarget());
    ASSERT_TRUE(prepared);
    // Removing the file between preparing and placing shows that placePrepared checks for it
    // again, since an item without its file would show nothing.
    ASSERT_TRUE(QFile::remove(path(prepared->name)));
    store->placePrepared(*prepared, std::nullopt, view);
    EXPECT_EQ(store->items().size(), 1);
}

TEST_F(CanvasStorePicturesTest, RotateFlipAndProportionsWithAnyStoredTurns)
{
    CanvasItem item = pictureItem(png(40, 20), 200, 100);
    // The ratio describes the picture before turning, 40 / 20 = 2, and is what restoreProportions
    // works from further down.
    item.ratio = 2;
    store->setItems({item});
    for (int i = 0; i < 4; ++i)
        store->rotate(item.id, 1);
    EXPECT_EQ(first().quarterTurns, 0);
    EXPECT_EQ(first().rect(), item.rect());
    store->rotate(item.id, 3);
    EXPECT_EQ(first().quarterTurns, 3);
    // A turn keeps the centre, here (200, 100), and swaps the sides: 200 x 100 at (100, 50)
    // becomes 100 x 200 at (150, 0).
    EXPECT_EQ(first().rect(), QRectF(150, 0, 100, 200));

    // The stored number of turns may be any 64-bit value. Adding 1 to the largest one would
    // overflow, so it has to be reduced to 0 to 3 first.
    for (const qint64 stored :
        {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(), qint64(-1), qint64(7)}) {
        CanvasItem turned = item;
        turned.quarterTurns = stored;
        store->setItems({turned});
        store->rotate(item.id, 1);
        // In C++ the remainder of a negative number is negative or zero, so 4 is added before the
        // second remainder. For -1 that gives (-1 + 4 + 1) % 4 = 0, and for 7 it gives (3 + 4 + 1)
        // % 4 = 0.
        const int expected = int(((stored % 4) + 4 + 1) % 4);
        EXPECT_EQ(first().quarterTurns, expected) << stored;
        store->setItems({turned});
        store->restoreProportions(item.id);
        const bool odd = ((stored % 4) + 4) % 2 == 1;
        // The width of 200 is kept and the height follows. Upright it is 200 / 2 = 100, and with
        // an odd turn the ratio is inverted, giving 200 * 2 = 400.
        EXPECT_EQ(first().height, odd ? 400 : 100) << stored;
        EXPECT_EQ(first().width, 200);
    }

    store->setItems({item});
    store->flip(item.id, true);
    EXPECT_EQ(first().flipH, true);
    store->flip(item.id, true);
    EXPECT_EQ(first().flipH, false);
    store->flip(item.id, false);
    EXPECT_EQ(first().flipV, true);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Flip"));
}

TEST_F(CanvasStorePicturesTest, CropsRoundTripThroughEveryTurnAndFlip)
{
    // Given as fractions of the picture as shown, after turns and flips. The sides and offsets all
    // differ, so a swapped axis or a missed flip cannot pass unnoticed.
    const QRectF displayed(0.1, 0.2, 0.5, 0.3);
    for (int turns = 0; turns < 4; ++turns) {
        for (const bool flipH : {false, true}) {
            for (const bool flipV : {false, true}) {
                SCOPED_TRACE(QStringLiteral("turns %1 flipH %2 flipV %3")
                                 .arg(turns)
                                 .arg(flipH)
                                 .arg(flipV)
                                 .toStdString());
                CanvasItem item = pictureItem(png(40, 20), 200, 100);
                item.quarterTurns = turns;
                item.flipH = flipH;
                item.flipV = flipV;
                store->setItems({item});
                store->startCropping(item.id);
                EXPECT_EQ(store->croppingID(), item.id);
                // Has to be read before the commit, which ends crop mode. It is the frame of the
                // uncropped picture, and displayedCropRect must recover it from the cropped item.
                const QRectF full = store->cropFrame();
                store->setCropUnit(displayed);
                store->commitCrop();
                EXPECT_FALSE(store->croppingID());
                const auto [frame, unit] = CanvasStore::displayedCropRect(first());
                EXPECT_NEAR(unit.x(), displayed.x(), 1e-12);
                EXPECT_NEAR(unit.y(), displayed.y(), 1e-12);
                EXPECT_NEAR(unit.width(), displayed.width(), 1e-12);
                EXPECT_NEAR(unit.height(), displayed.height(), 1e-12);
                EXPECT_NEAR(frame.x(), full.x(), 1e-9);
                EXPECT_NEAR(frame.width(), full.width(), 1e-9);
                // The item shrinks to the part that is kept: 200 * 0.5 = 100 by 100 * 0.3 = 30,
                // whatever the turn.
                EXPECT_NEAR(first().width, 100, 1e-9);
                EXPECT_NEAR(first().height, 30, 1e-9);
                // The stored crop is in the picture's own orientation.
                const double stored = turns % 2 == 0 ? 40 * 0.5 / (20 * 0.3) : 40 * 0.3 / (20 * 0.5);
                // With an even turn the crop covers 20 x 6 pixels, a ratio of 3.33. With an odd
                // turn the fractions change places and it covers 12 x 10, a ratio of 1.2.
                EXPECT_NEAR(*first().ratio, stored, 1e-9);
            }
        }
    }
}

TEST_F(CanvasStorePicturesTest, CropCommitRules)
{
    CanvasItem item = pictureItem(png(40, 20), 200, 100);
    item.quarterTurns = 1;
    store->setItems({item});
    store->startCropping(item.id);
    store->setCropUnit(QRectF(0, 0, 0.5, 1));
    store->commitCrop();
    // One clockwise turn brings the picture's bottom edge to the left, so the left half on screen
    // is stored as the bottom half, starting at y 0.5.
    EXPECT_EQ(first().crop, QRectF(0, 0.5, 1, 0.5));
    EXPECT_EQ(CanvasStore::displayedCropRect(first()).second, QRectF(0, 0, 0.5, 1));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Crop"));

    // Too thin: crop mode ends, nothing changes.
    const CanvasItem before = first();
    store->startCropping(item.id);
    store->setCropUnit(QRectF(0, 0, 0.009, 1));
    store->commitCrop();
    EXPECT_FALSE(store->croppingID());
    EXPECT_EQ(first(), before);

    // Within 0.001 of every edge: no crop, yet ratio and frame are set.
    CanvasItem plain = pictureItem(png(40, 20), 200, 100);
    store->setItems({plain});
    store->startCropping(plain.id);
    store->setCropUnit(QRectF(0.0005, 0.0005, 0.999, 0.999));
    store->commitCrop();
    EXPECT_FALSE(first().crop);
    EXPECT_NEAR(*first().ratio, 2, 1e-9);
    // The frame still follows the rectangle that was set, 200 * 0.999 = 199.8, although no crop is
    // recorded.
    EXPECT_NEAR(first().width, 199.8, 1e-9);

    // Not a picture: no crop mode.
    const CanvasItem card = note(0, 0);
    store->setItems({card});
    store->startCropping(card.id);
    EXPECT_FALSE(store->croppingID());
}

TEST_F(CanvasStorePicturesTest, ResetCropAndOriginalSize)
{
    CanvasItem item = pictureItem(png(1000, 500), 100, 50);
    store->setItems({item});
    // With no crop to remove, the call must not leave an empty undo step.
    store->resetCrop(item.id);
    EXPECT_FALSE(undo.canUndo());

    item.crop = QRectF(0.5, 0, 0.5, 1);
    store->setItems({item});
    store->resetCrop(item.id);
    // The crop showed the right half at a width of 100, so the whole picture is 100 / 0.5 = 200
    // wide and starts at 100 - 0.5 * 200 = 0. The ratio goes back to that of the pixels, 1000 /
    // 500.
    EXPECT_EQ(first().rect(), QRectF(0, 50, 200, 50));
    EXPECT_EQ(first().ratio, 2);
    EXPECT_FALSE(first().crop);

    // With no screens to ask, the scale is taken as 2.
    EXPECT_EQ(largestBackingScale({}), 2);
    EXPECT_EQ(largestBackingScale({1, 2}), 2);
    EXPECT_EQ(largestBackingScale({1}), 1);
    store->backingScale = [] { return largestBackingScale({1, 2}); };
    item.crop.reset();
    item.quarterTurns = 5;
    store->setItems({item});
    store->originalSize(item.id);
    // At scale 2 the 1000 x 500 pixels are 500 x 250 points. Five turns count as one, so the sides
    // swap to 250 x 500, placed around the old centre (150, 75): 150 - 125 = 25 and 75 - 250 =
    // -175.
    EXPECT_EQ(first().rect(), QRectF(25, -175, 250, 500));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Original Size"));

    item.imageName = QStringLiteral("missing.png");
    store->setItems({item});
    store->originalSize(item.id);
    // The size cannot be read from a missing file, so the item keeps its frame.
    EXPECT_EQ(first().rect(), item.rect());
}

TEST_F(CanvasStorePicturesTest, ThumbnailsComeInStepsAndCropsAreCut)
{
    CanvasItem item = pictureItem(png(1000, 500), 100, 50);
    // Requests are rounded up to a multiple of 256, so that nearby sizes share one cache entry:
    // 300 uses 512, and 1792 is already 7 * 256. From 1800 on the full picture is used instead.
    const std::pair<int, int> steps[] = {{1, 256}, {300, 512}, {1792, 1792}, {1799, 2048}};
    for (const auto &[wanted, step] : steps) {
        const auto thumb = store->thumbnail(item, wanted);
        ASSERT_TRUE(thumb) << wanted;
        // A thumbnail is never enlarged past the 1000 pixels of its source.
        EXPECT_EQ(thumb->width(), std::min(step, 1000)) << wanted;
        EXPECT_TRUE(store->fullImages().object(*item.imageName + QStringLiteral("@thumb%1").arg(step)))
            << wanted;
    }
    // Checked before the next request, because that one puts the full picture into the cache under
    // its plain name.
    EXPECT_FALSE(store->fullImages().object(*item.imageName));
    EXPECT_EQ(store->thumbnail(item, 1800)->size(), QSize(1000, 500));
    EXPECT_TRUE(store->fullImages().object(*item.imageName));

    item.crop = QRectF(0.25, 0, 0.5, 1);
    EXPECT_EQ(store->croppedImage(item)->size(), QSize(500, 500));
    EXPECT_TRUE(store->fullImages().object(*item.imageName + QStringLiteral("#0.25,0.0,0.5,1.0")));
    // A quarter of a fresh picture decodes at twice the step, so about 256 pixels show.
    CanvasItem cropped = pictureItem(png(1000, 500), 100, 50);
    cropped.crop = QRectF(0.25, 0.25, 0.5, 0.5);
    // 200 rounds up to 256, doubled to 512 because the crop keeps half of each side. The picture
    // decodes at 512 x 256, and the crop cuts 256 x 128 out of it.
    EXPECT_EQ(store->thumbnail(cropped, 200)->size(), QSize(256, 128));

    CanvasItem misnamed = item;
    misnamed.imageName = QStringLiteral("../x.png");
    EXPECT_FALSE(store->thumbnail(misnamed, 100));
    EXPECT_FALSE(store->fullImage(misnamed));
    EXPECT_FALSE(store->pixelSize(misnamed));
}

TEST_F(CanvasStorePicturesTest, HugePicturesAreRefusedFromTheHeader)
{
    // 20001 x 20000 is 400,020,000 pixels, just over the limit, while 20000 x 20000 is exactly
    // 400,000,000 and still passes. The size stays readable even though decoding is refused.
    const CanvasItem huge = pictureItem(pngHeader(20001, 20000), 100, 100);
    EXPECT_EQ(store->pixelSize(huge), QSize(20001, 20000));
    EXPECT_FALSE(store->fullImage(huge));
    EXPECT_FALSE(store->thumbnail(huge, 256));

    QFile file(path(*huge.imageName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QImageReader over(&file);
    EXPECT_FALSE(CanvasStore::withinPixelLimit(over));
    QBuffer at;
    at.setData(pngHeader(20000, 20000));
    QImageReader limit(&at);
    EXPECT_TRUE(CanvasStore::withinPixelLimit(limit));
    QBuffer junk;
    junk.setData("junk");
    QImageReader none(&junk);
    // Data without a readable size passes, so this check alone does not show that something is a
    // picture.
    EXPECT_TRUE(CanvasStore::withinPixelLimit(none));
}

TEST_F(CanvasStorePicturesTest, HistoryEntriesLandWithTheirSource)
{
    QTemporaryDir images;
    const QString pictureName = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".png");
    ASSERT_TRUE(TestSupport::writeFile(QDir(images.path()).filePath(pictureName), png(40, 20)));
    const QString textFile = QDir(images.path()).filePath(QStringLiteral("notes.txt"));
    const QString pictureFile = QDir(images.path()).filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(TestSupport::writeFile(textFile, "just words"));
    ASSERT_TRUE(TestSupport::writeFile(pictureFile, encoded(filled(30, 20), "JPEG")));

    const ClipItem text = clipItem(ClipKind::Text, QStringLiteral("hello"), std::nullopt);
    const ClipItem picture = clipItem(ClipKind::Image, std::nullopt, pictureName);
    // Paths are separated by line breaks. The text file is skipped and the photo placed, while an
    // entry with no picture at all becomes a text card holding the file name without its folder.
    const ClipItem files
        = clipItem(ClipKind::File, textFile + QStringLiteral("\n") + pictureFile, std::nullopt);
    const ClipItem notPictures = clipItem(ClipKind::File, textFile, std::nullopt);
    const ClipItem misnamed = clipItem(ClipKind::Image, std::nullopt, QStringLiteral("../x.png"));

    for (const ClipItem &entry : {text, picture, files, notPictures, misnamed})
        store->addClip(entry, images.path(), view);
    fake.settle();

    ASSERT_EQ(store->items().size(), 4);
    for (const ClipItem &entry : {text, picture, files, notPictures})
        EXPECT_TRUE(store->hasClip(entry.id));
    EXPECT_FALSE(store->hasClip(misnamed.id));
    // Items are looked up by source because text lands at once and pictures later, so their order
    // need not match the entries. An item for the entry must exist, or the index would lie past
    // the end.
    const auto made = [this](const ClipItem &entry) {
        return store
            ->items()[std::find_if(store->items().begin(), store->items().end(), [&](const CanvasItem &item) {
                return item.sourceID == entry.id;
            }) - store->items().begin()];
    };
    EXPECT_EQ(made(text).text, QStringLiteral("hello"));
    EXPECT_EQ(store->pixelSize(made(picture)), QSize(40, 20));
    EXPECT_EQ(store->pixelSize(made(files)), QSize(30, 20));
    EXPECT_EQ(made(notPictures).text, QStringLiteral("notes.txt"));
}

// A picture from the history is read, checked and written to the working folder off the main
// thread, which only adds the item, as one undo step.
TEST_F(CanvasStorePicturesTest, AHistoryPictureIsWrittenOffTheMainThread)
{
    QTemporaryDir images;
    const QString pictureName = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".png");
    ASSERT_TRUE(TestSupport::writeFile(QDir(images.path()).filePath(pictureName), png(40, 20)));
    const ClipItem entry = clipItem(ClipKind::Image, std::nullopt, pictureName);
    // The pattern asks for hyphens, as in the UUID names given to stored pictures.
    const auto written
        = [this] { return QDir(dir.path()).entryList({QStringLiteral("*-*-*.png")}, QDir::Files); };

    store->addClip(entry, images.path(), view);
    EXPECT_TRUE(written().isEmpty());
    fake.fakeDispatcher.runAll();
    EXPECT_EQ(written().size(), 1);
    EXPECT_TRUE(store->items().isEmpty());
    fake.fakeMainQueue.runPending();
    ASSERT_EQ(store->items().size(), 1);
    EXPECT_EQ(store->items()[0].imageName, written().value(0));
    EXPECT_EQ(store->items()[0].sourceID, entry.id);
    EXPECT_EQ(store->pixelSize(store->items()[0]), QSize(40, 20));
    // Ends the undo step. A single undo then empties the canvas and leaves nothing further to
    // undo, which shows that the landing was one step.
    endPass();
    undo.undo();
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_FALSE(undo.canUndo());

    // A store gone before the landing takes nothing with it.
    store->addClip(entry, images.path(), view);
    fake.fakeDispatcher.runAll();
    // The file is already written and the landing is waiting in the main queue, so settle() runs
    // it with no store left to add to.
    store.reset();
    fake.settle();
}
