/*
 * Drops files, picture data, web addresses and text on a board, and checks which become pictures,
 * which raise the refusal notice and which are not taken. A drop only starts the work: the tests
 * run the fake queues, mostly through settle(), before they count pictures. Other tests call the
 * readers directly with damaged or oversized input, to show that it is refused from its headers.
 * The fixture writes its files to a scratch folder, and its drop() sends both events and deletes
 * the mime data.
 */
#include "board_test_support.h"

#include "canvas/board/board_drop.h"
#include "canvas/board/overlay_table.h"
#include "canvas/model/canvas_store.h"
#include "history/picture_structure.h"
#include "history/png_normalizer.h"
#include "platform/document_controller.h"
#include "test_support.h"

#include <QBuffer>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QMimeData>
#include <sys/stat.h>

using namespace BoardTest;

namespace {

// Encodes a picture of 40 by 30 pixels in one colour. The result of save() is not looked at: a
// format without a writer leaves the bytes empty, so callers check for optional formats first.
QByteArray pictureBytes(const char *format)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Counts the documents it was asked to open.
quint32 crc32(const QByteArray &bytes)
{
    // The CRC-32 that PNG chunks carry: it starts with all bits set, takes each byte from its
    // lowest bit and is inverted at the end.
    quint32 crc = 0xffffffff;
    for (const char c : bytes) {
        crc ^= quint8(c);
        // 0 - (crc & 1) is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is mixed in without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// A buffer that counts the bytes taken from it.
class CountingBuffer : public QBuffer
{
public:
    explicit CountingBuffer(const QByteArray &bytes)
    {
        // The data must be set before opening, as QBuffer takes none while it is open. Unbuffered
        // reads go straight to readData(), so the count holds what was asked for and no
        // read-ahead.
        setData(bytes);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 bytesRead = 0;

protected:
    qint64 readData(char *data, qint64 size) override
    {
        const qint64 got = QBuffer::readData(data, size);
        // A failed read returns -1, which must not lower the count.
        bytesRead += std::max<qint64>(got, 0);
        return got;
    }
};

class CountingController : public DocumentController
{
public:
    int made = 0;

protected:
    Document *makeUntitledDocument() override
    {
        // Only the request is counted; returning null means that no document is made.
        ++made;
        return nullptr;
    }
};

class BoardDropTest : public BoardFixture
{
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The caller owns the result and normally hands it to drop(), which deletes it. Entries with
    // "://" become web addresses, and the rest are local paths.
    QMimeData *uriList(const QStringList &paths)
    {
        auto *data = new QMimeData;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(path.contains(QLatin1String("://")) ? QUrl(path) : QUrl::fromLocalFile(path));
        data->setUrls(urls);
        return data;
    }
    // Enters and drops; true when the board took the drop.
    bool drop(QMimeData *data)
    {
        const QPoint at(500, 350);
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(board(), &enter);
        QDropEvent dropEvent(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(board(), &dropEvent);
        // Both events have to be accepted; a refused enter event makes this false even if the drop
        // itself was taken.
        const bool taken = enter.isAccepted() && dropEvent.isAccepted();
        // The data is gone before the tests run the queued work, so that work cannot depend on it.
        delete data;
        return taken;
    }
    qsizetype pictures() const
    {
        return std::count_if(store.items().begin(), store.items().end(),
            [](const CanvasItem &item) { return item.kind == QStringLiteral("picture") || item.imageName; });
    }
    const QString refusal = QString::fromLatin1(BoardDrop::refusal);

    // Declared before files, whose initialiser reads its path.
    QTemporaryDir scratch;
    QDir files {scratch.path()};
};

} // namespace

TEST_F(BoardDropTest, PictureFilesAddAndOthersGiveTheNotice)
{
    for (const char *format : {"png", "jpeg", "tiff"}) {
        if (!QImageWriter::supportedImageFormats().contains(format))
            continue;
        const qsizetype before = pictures();
        EXPECT_TRUE(
            drop(uriList({write(QStringLiteral("shot.") + QLatin1String(format), pictureBytes(format))})));
        settle();
        EXPECT_EQ(pictures(), before + 1) << format;
    }
    EXPECT_FALSE(viewport.notice());

    const qsizetype before = pictures();
    const QString png = write(QStringLiteral("a.png"), pictureBytes("png"));
    // Three good pictures surround a text file: all three are added, so the refused file does not
    // stop the one after it, and the notice still appears.
    EXPECT_TRUE(drop(uriList({png, png, write(QStringLiteral("notes.txt"), "hello"), png})));
    settle();
    EXPECT_EQ(pictures(), before + 3);
    EXPECT_EQ(viewport.notice(), refusal);

    // A PNG whose header reads but whose pixels are garbled.
    fake.fakeMainQueue.advance(3);
    ASSERT_FALSE(viewport.notice());
    QByteArray garbled = pictureBytes("png");
    // Adding 4 skips the chunk's type, so the bytes overwritten next are the start of the
    // compressed data. The header and the file's length stay as they were.
    const qsizetype pixels = garbled.indexOf("IDAT") + 4;
    garbled.replace(pixels, 8, QByteArray(8, '\xff'));
    const QString path = write(QStringLiteral("garbled.png"), garbled);
    // Reading alone accepts the file, because its headers are sound; the refusal comes later, when
    // the pixels are decoded.
    ASSERT_TRUE(readDroppedPicture(path));
    EXPECT_TRUE(drop(uriList({path})));
    settle();
    EXPECT_EQ(pictures(), before + 3);
    EXPECT_EQ(viewport.notice(), refusal);
}

TEST_F(BoardDropTest, BrowserDragsAndRefusals)
{
    // The drag carries a web address, picture bytes and HTML at once, and must still add exactly
    // one picture.
    auto *browser = uriList({QStringLiteral("https://example.org/picture")});
    browser->setData(QStringLiteral("image/png"), pictureBytes("png"));
    browser->setHtml(QStringLiteral("<img src=\"https://example.org/picture\">"));
    EXPECT_TRUE(drop(browser));
    settle();
    EXPECT_EQ(pictures(), 1);

    EXPECT_TRUE(drop(uriList({QStringLiteral("https://example.org/")}))) << "taken, and nothing happens";
    settle();
    EXPECT_EQ(pictures(), 1);
    EXPECT_FALSE(viewport.notice());

    auto *broken = new QMimeData;
    broken->setData(QStringLiteral("image/png"), "no picture at all");
    EXPECT_TRUE(drop(broken));
    settle();
    EXPECT_EQ(pictures(), 1);
    EXPECT_FALSE(viewport.notice()) << "only refused files get the notice";

    auto *text = new QMimeData;
    text->setText(QStringLiteral("words"));
    EXPECT_FALSE(drop(text));
    auto *html = new QMimeData;
    html->setHtml(QStringLiteral("<b>words</b>"));
    EXPECT_FALSE(drop(html));
}

TEST_F(BoardDropTest, UnreadableFilesAreNeverReadWhole)
{
    const QString fifo = files.filePath(QStringLiteral("pipe.png"));
    // Opening a pipe that has no writer would normally block, so a reader that just opened the
    // file would hang the test here.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(readDroppedPicture(fifo));

    // A PNG header claiming 100000 x 100000 pixels.
    QByteArray huge = pictureBytes("png");
    // Hexadecimal 186a0 is 100000, written as the four big-endian bytes PNG uses.
    const QByteArray side = QByteArray::fromHex("000186a0");
    // Eight bytes of signature, four of length and four of type put the width at offset 16 and the
    // height at 20.
    huge.replace(16, 4, side);
    huge.replace(20, 4, side);
    // The checksum covers the type and the 13 header bytes, 17 from offset 12, and is stored at
    // 29. It is renewed so that the claimed size is the reason for the refusal and not a wrong
    // checksum.
    const quint32 crc = crc32(huge.mid(12, 17));
    // Padding to eight digits keeps leading zeros, so that always four bytes are replaced.
    huge.replace(29, 4, QByteArray::fromHex(QByteArray::number(crc, 16).rightJustified(8, '0')));
    EXPECT_FALSE(readDroppedPicture(write(QStringLiteral("huge.png"), huge)));
    EXPECT_FALSE(boundedPicture(huge));
    EXPECT_FALSE(readDroppedPicture(files.path()));
    EXPECT_FALSE(readDroppedPicture(files.filePath(QStringLiteral("removed meanwhile.png"))));

    EXPECT_TRUE(drop(uriList({fifo})));
    settle();
    EXPECT_EQ(viewport.notice(), refusal);
    EXPECT_EQ(pictures(), 0);
}

// What a canvas file cannot keep never enters a canvas: a file above the member limit is refused
// before it is read, and a sound header over a body of zeros before the body is read.
TEST_F(BoardDropTest, PicturesACanvasCannotKeepAreRefusedUnread)
{
    const QByteArray png = pictureBytes("png");
    const QByteArray jpeg = pictureBytes("jpeg");
    // 8 for the signature, then 4 for the length, 4 for the type, 13 of data and 4 for the
    // checksum.
    const qsizetype pngHeader = 33; // signature and IHDR
    // The two marker bytes and a segment of 17 bytes, which is the length for three colour
    // components.
    const qsizetype jpegHeader = jpeg.indexOf(QByteArray("\xFF\xC0", 2)) + 19; // up to SOF0's end
    const QString tooLarge = files.filePath(QStringLiteral("too large.png"));
    // One byte over the limit is enough to be refused; a sparse file reaches that size without
    // filling the disk.
    ASSERT_TRUE(TestSupport::sparseFile(tooLarge, PngNormalizer::maxFileBytes + 1));
    {
        QFile file(tooLarge);
        // ReadWrite keeps the file's size; WriteOnly alone would cut it to nothing before the
        // header is written.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(png.left(pngHeader));
    }
    EXPECT_FALSE(readDroppedPicture(tooLarge));

    const struct
    {
        const char *name;
        QByteArray header;
    } zeroBodies[] = {{"png", png.left(pngHeader)}, {"jpeg", jpeg.left(jpegHeader)}};
    for (const auto &c : zeroBodies) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = c.header + QByteArray(64 * 1024, '\0');
        EXPECT_FALSE(readDroppedPicture(write(QStringLiteral("zeros.") + c.name, bytes)));
        EXPECT_FALSE(boundedPicture(bytes));
        // Only the chunk or segment headers are looked at.
        CountingBuffer device(bytes);
        EXPECT_FALSE(leadsSoundlyToImageData(device));
        // The input is over 65536 bytes long, so staying below 1024 shows that the zeros were not
        // read through.
        EXPECT_LT(device.bytesRead, 1024);
    }
    for (const char *format : {"png", "jpeg", "bmp"}) {
        SCOPED_TRACE(format);
        EXPECT_TRUE(boundedPicture(pictureBytes(format)));
    }
    // A PNG cut off before its image data.
    EXPECT_FALSE(boundedPicture(png.left(png.indexOf("IDAT") - 4)));
}

TEST_F(BoardDropTest, DocumentsOpenAsDocuments)
{
    CountingController controller;
    // Constructing the controller is enough to make it the shared one, which is where the drop's
    // request arrives.
    ASSERT_EQ(DocumentController::shared(), &controller);
    // The contents are no document, yet one is requested: the file's name decides, and upper case
    // is accepted.
    EXPECT_TRUE(drop(uriList({write(QStringLiteral("X.DOREL"), "not really")})));
    settle();
    EXPECT_EQ(controller.made, 1);
    EXPECT_EQ(pictures(), 0);
    EXPECT_FALSE(viewport.notice());
}

TEST_F(BoardDropTest, PlacesInTheViewOfTheDropAndNotAfterTheStoreIsGone)
{
    viewport.setSize(QSizeF(1000, 700));
    const QRectF visible = viewport.visibleRect();
    EXPECT_TRUE(drop(uriList({write(QStringLiteral("a.png"), pictureBytes("png"))})));
    // The view moves away between the drop and the queued work. The picture must land in the area
    // noted before, not in the one now shown.
    viewport.setPan(QSizeF(-3000, -2000));
    settle();
    ASSERT_EQ(pictures(), 1);
    const CanvasItem item = store.items().first();
    EXPECT_TRUE(visible.contains(QRectF(item.x, item.y, item.width, item.height).center()));

    // A separate store and viewport, so that the store can be destroyed halfway through an import.
    auto other = std::make_unique<CanvasStore>(scratch.path() + QStringLiteral("/gone"));
    auto otherViewport = std::make_unique<CanvasViewport>();
    otherViewport->setStore(other.get());
    auto *otherBoard = new QWidget;
    new BoardDrop(other.get(), otherViewport.get(), otherBoard);
    auto *data = uriList({write(QStringLiteral("b.png"), pictureBytes("png"))});
    QDropEvent dropEvent(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(otherBoard, &dropEvent);
    delete data;
    // Runs the background part first, so that its follow-up is waiting in the main queue when the
    // store is destroyed.
    fake.fakeDispatcher.runAll();
    other.reset();
    fake.fakeMainQueue.runPending();
    // Both queues run again to let any late work try to finish.
    fake.fakeDispatcher.runAll();
    fake.fakeMainQueue.runPending();
    EXPECT_TRUE(
        QDir(scratch.path() + QStringLiteral("/gone")).entryList({QStringLiteral("*.png")}).isEmpty());
    delete otherBoard;
}

// Whatever format a picture is dropped in, the canvas keeps it as fresh PNG bytes; while it is
// read and converted, the board shows that it is coming.
TEST_F(BoardDropTest, DroppedPicturesAreKeptAsPngAndShowThatTheyAreComing)
{
    struct Case
    {
        const char *format;
        bool asFile;
    };
    // The last case passes the bytes as picture data with no file behind them.
    const Case cases[] = {{"tiff", true}, {"jpeg", true}, {"bmp", true}, {"tiff", false}};
    int shots = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format) + (c.asFile ? " file" : " picture"));
        if (!QImageWriter::supportedImageFormats().contains(c.format))
            continue;
        const qsizetype before = pictures();
        QMimeData *data = nullptr;
        if (c.asFile) {
            data
                = uriList({write(QStringLiteral("shot.") + QLatin1String(c.format), pictureBytes(c.format))});
        } else {
            data = new QMimeData;
            data->setData(QStringLiteral("image/") + QLatin1String(c.format), pictureBytes(c.format));
        }
        EXPECT_TRUE(drop(data));
        fake.fakeMainQueue.runPending();
        // The pill must not flash up at once; it appears only after comingDelay has passed on the
        // fake queue.
        EXPECT_FALSE(view->overlay(OverlaySlot::Exporting));
        fake.fakeMainQueue.advance(CanvasViewport::comingDelay);
        EXPECT_EQ(viewport.picturesComingShown(), 1);
        QWidget *pill = view->overlay(OverlaySlot::Exporting);
        ASSERT_TRUE(pill);
        const QLabel *text = pill->findChild<QLabel *>();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text(), QStringLiteral("Adding picture…"));
        EXPECT_TRUE(view->rect().contains(pill->geometry()));
        // The picture being announced is not yet part of the canvas.
        EXPECT_EQ(pictures(), before);
        // Only the first two formats that can be written are photographed. shots is 1 inside the
        // first round, which gives the light look, and 2 in the next, which gives the dark one.
        if (shots++ < 2) {
            const bool light = shots == 1;
            store.setLight(light);
            // At the narrow width too, the pill has to stay inside the view.
            for (const int width : {360, 1000}) {
                window.resize(width, 700);
                view->resize(width, 700);
                QApplication::processEvents();
                EXPECT_TRUE(view->rect().contains(view->overlay(OverlaySlot::Exporting)->geometry()))
                    << width;
                ASSERT_TRUE(view->grab().toImage().save(
                    QStringLiteral(TAVELKO_BUILD_DIR "/canvas_picture_coming_%1_%2.png")
                        .arg(light ? QStringLiteral("light") : QStringLiteral("dark"))
                        .arg(width)));
            }
        }

        settle();
        ASSERT_EQ(pictures(), before + 1);
        EXPECT_EQ(viewport.picturesComingShown(), 0);
        EXPECT_FALSE(view->overlay(OverlaySlot::Exporting));
        const CanvasItem &item = store.items().last();
        ASSERT_TRUE(item.imageName);
        const QByteArray kept = TestSupport::readFile(QDir(store.folder()).filePath(*item.imageName));
        // These eight bytes are the PNG signature, expected whether a TIFF, a JPEG or a BMP was
        // dropped.
        EXPECT_TRUE(kept.startsWith("\x89PNG\r\n\x1a\n"));
        EXPECT_EQ(QImage::fromData(kept).size(), QSize(40, 30));
    }
    // Fails when too many formats were skipped for both looks to have been photographed.
    EXPECT_GE(shots, 2);
}
