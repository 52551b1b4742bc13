#include "history/noise_picture.h"
#include "history/picture_fixtures.h"
#include "history/picture_source.h"
#include "history/png_normalizer.h"
#include "history/streamed_picture_fixtures.h"
#include "proc_value.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

using namespace PictureFixtures;

namespace {

QByteArray svg(const QString &width, const QString &height)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                          "<rect width=\"100%\" height=\"100%\" fill=\"blue\"/></svg>")
        .arg(width, height)
        .toUtf8();
}

double noTime()
{
    return 0;
}

} // namespace

TEST(PngNormalizer, SizesAndOrientation)
{
    struct Case
    {
        const char *name;
        QByteArray input;
        QSize expected;
    };
    const Case cases[] = {
        {"quarter-turned JPEG is made upright", jpegTurnedQuarter(400, 300), {300, 400}},
        {"longer side at the cap keeps its size", png(8192, 100), {8192, 100}},
        {"one pixel over the cap is scaled down", png(8193, 100), {8192, 99}},
        {"tall picture capped on its height", png(100, 9000), {91, 8192}},
        {"vector drawn at twice its size", svg("200", "100"), {400, 200}},
        {"large vector capped at the longer side", svg("6000", "30"), {8192, 40}},
    };
    for (const Case &c : cases) {
        const bool drawing = c.input.startsWith("<svg");
        const QByteArray result = drawing ? drawnPNGData(c.input, noTime) : normalizedPNGData(c.input);
        EXPECT_EQ(formatOf(result), "png") << c.name;
        EXPECT_EQ(sizeOf(result), c.expected) << c.name;
    }
}

TEST(PngNormalizer, RefusesWhatItCannotOrMustNotConvert)
{
    EXPECT_TRUE(normalizedPNGData(QByteArray("no picture at all")).isEmpty());
    EXPECT_TRUE(normalizedPNGData({}).isEmpty());
    EXPECT_TRUE(normalizedPNGData(png(40, 40).left(60)).isEmpty());
    // A vector picture too small to give a single pixel.
    EXPECT_TRUE(drawnPNGData(svg("0.4", "0.4"), noTime).isEmpty());
    // One row above 400,000,000 pixels: refused from the header alone.
    EXPECT_TRUE(normalizedPNGData(hugeBlankPng(20000, 20001)).isEmpty());
}

TEST(PngNormalizer, AlwaysEncodesAfresh)
{
    const QByteArray input = png(30, 20, Qt::blue, 0);
    const QByteArray result = normalizedPNGData(input);
    EXPECT_NE(result, input);
    EXPECT_EQ(sizeOf(result), QSize(30, 20));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(result, "PNG"));
    EXPECT_EQ(decoded.pixelColor(5, 5), QColor(Qt::blue));
}

namespace {

// The level zlib's header names in the PNG's pixel data (0 fastest, 3 smallest).
int deflateLevelOf(const QByteArray &png)
{
    for (qsizetype at = 8; at + 10 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) == "IDAT")
            return quint8(png.at(at + 9)) >> 6;
        at += 12 + qsizetype(length);
    }
    return -1;
}

} // namespace

// A copied photo is recorded at deflate's fastest level, and the PNG still holds every pixel.
TEST(PngNormalizer, APictureIsWrittenQuicklyAndLosslessly)
{
    const QImage picture = noisePicture(301, 203, 5);
    const QByteArray result = normalizedPNGData(encoded(picture, "png"));
    EXPECT_EQ(deflateLevelOf(result), 0);
    const QImage decoded = QImage::fromData(result, "PNG").convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(decoded, picture);
}

TEST(PngNormalizer, ResolutionKeepsTheSizeInPoints)
{
    QImage fine(200, 100, QImage::Format_RGB32);
    fine.fill(Qt::green);
    fine.setDotsPerMeterX(5669); // 144 dpi
    fine.setDotsPerMeterY(5669);
    QByteArray jpegWithoutDensity = encoded(fine, "jpeg");
    jpegWithoutDensity[13] = 0; // JFIF units: aspect ratio only
    struct Case
    {
        const char *name;
        QByteArray input;
        double dotsPerInch;
    };
    const Case cases[] = {
        {"a PNG that records none gets a point per pixel", withoutResolution(png(30, 20)), 72},
        {"a JPEG that records none gets a point per pixel", jpegWithoutDensity, 72},
        {"a recorded resolution is kept", encoded(fine, "png"), 144},
        {"a JPEG's density is kept", encoded(fine, "jpeg"), 144},
        {"a vector drawn at twice its size records twice the density", svg("200", "100"), 144},
    };
    for (const Case &c : cases) {
        ASSERT_FALSE(c.input.isEmpty()) << c.name;
        const bool drawing = c.input.startsWith("<svg");
        const auto dpi
            = recordedResolution(drawing ? drawnPNGData(c.input, noTime) : normalizedPNGData(c.input));
        ASSERT_TRUE(dpi) << c.name;
        EXPECT_NEAR(dpi->x(), c.dotsPerInch, 0.1) << c.name;
        EXPECT_NEAR(dpi->y(), c.dotsPerInch, 0.1) << c.name;
    }
    EXPECT_FALSE(recordedResolution(withoutResolution(png(30, 20))));
}

namespace {

// A one-page PDF of that size in points, filled red on its left half.
QByteArray pdf(double width, double height)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Point));
    QPainter painter(&writer);
    painter.fillRect(QRectF(0, 0, width / 2, height), Qt::red);
    painter.end();
    return bytes;
}

} // namespace

TEST(PngNormalizer, APdfBecomesItsFirstPageDrawnAtTwiceItsSize)
{
    const QImage page = QImage::fromData(normalizedPNGData(pdf(200, 100)), "PNG");
    ASSERT_EQ(page.size(), QSize(400, 200));
    EXPECT_EQ(page.pixelColor(50, 100), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(350, 100), QColor(Qt::white));
    // Its size in points stays what the page says.
    EXPECT_NEAR(page.dotsPerMeterX() * 0.0254, 144, 0.5);

    // A large page is capped on its longer side.
    const QImage poster = QImage::fromData(normalizedPNGData(pdf(10000, 5000)), "PNG");
    EXPECT_EQ(poster.size(), QSize(PngNormalizer::maxSide, PngNormalizer::maxSide / 2));

    EXPECT_TRUE(normalizedPNGData("%PDF-1.4 broken").isEmpty());
}

// The bytes decide: a drawing is never read as a raster picture, whatever it was offered as.
TEST(PngNormalizer, DrawingsAreDrawnOnlyWhereOfferedAsDrawings)
{
    EXPECT_TRUE(normalizedPNGData(svg("200", "100")).isEmpty());
    const struct
    {
        const char *type;
        QByteArray data;
        bool carries;
    } cases[] = {
        {"image/png", png(4, 4), true},
        {"image/png", svg("4", "4"), false},
        {"image/png", jpegTurnedQuarter(4, 4), false},
        {"image/jpeg", jpegTurnedQuarter(4, 4), true},
        {"image/tiff", encoded(QImage(4, 4, QImage::Format_RGB32), "tiff"), true},
        {"image/tiff", png(4, 4), false},
        {"image/heic",
            QByteArray("\0\0\0\x18"
                       "ftypheic"
                       "\0\0\0\0",
                16),
            true},
        {"application/pdf", "%PDF-1.7", true},
        {"image/svg+xml", svg("4", "4"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(carriesSignature(c.data, QString::fromLatin1(c.type)), c.carries) << c.type;
}

// A drawing with many shapes may take minutes at thousands of pixels: it is abandoned at its
// time bound, and one larger than its byte bound is not even parsed.
TEST(PngNormalizer, DrawingsStayWithinTheirBounds)
{
    QByteArray many = R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="400">)";
    for (int i = 0; i < 200; ++i)
        many += R"(<rect width="400" height="400" fill="blue"/>)";
    many += "</svg>";
    double clock = 0;
    int reads = 0;
    // Each look at the clock finds another tenth of a second gone.
    const auto advancing = [&] {
        ++reads;
        return clock += 0.1;
    };
    EXPECT_TRUE(drawnPNGData(many, advancing).isEmpty());
    EXPECT_LT(reads, 40);
    EXPECT_FALSE(drawnPNGData(many, noTime).isEmpty());
    // In time, every shape is drawn as it would be on the image itself.
    const QImage drawn = QImage::fromData(drawnPNGData(svg("20", "10"), noTime));
    ASSERT_EQ(drawn.size(), QSize(40, 20));
    EXPECT_EQ(drawn.pixelColor(20, 10), QColor(Qt::blue));
    EXPECT_EQ(drawn.pixelColor(39, 19), QColor(Qt::blue));

    QByteArray oversized = svg("10", "10");
    oversized.insert(oversized.size() - 6, QByteArray(PngNormalizer::maxDrawingBytes, ' '));
    EXPECT_TRUE(drawnPNGData(oversized, noTime).isEmpty());
}

// A header declaring 20000 x 20000 is within the pixel limit: it is recorded at the longest
// side allowed, whatever the memory a whole decode would take, and Qt's process-wide
// allocation limit is never raised for it.
TEST(PngNormalizer, LargeHeadersAreRecordedAtTheLongestSideAllowed)
{
    const int limit = QImageReader::allocationLimit();
    const QByteArray bomb = jpegDeclaring(20000, 20000);
    ASSERT_EQ(sizeOf(bomb), QSize(20000, 20000));
    const QByteArray result = normalizedPNGData(bomb);
    EXPECT_EQ(sizeOf(result), QSize(PngNormalizer::maxSide, PngNormalizer::maxSide));
    EXPECT_TRUE(tiffData(result).size() > 0);
    EXPECT_EQ(QImageReader::allocationLimit(), limit);
    EXPECT_EQ(sizeOf(normalizedPNGData(jpegDeclaring(7000, 5000))), QSize(7000, 5000));
}

namespace {

// The colour at the middle of each quarter of the image.
QList<QColor> quarterColours(const QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    return {image.pixelColor(w / 4, h / 4), image.pixelColor(w * 3 / 4, h / 4),
        image.pixelColor(w / 4, h * 3 / 4), image.pixelColor(w * 3 / 4, h * 3 / 4)};
}

} // namespace

// Each of the eight stored orientations is set upright as Qt's own reader sets it, at the
// picture's size and reduced.
TEST(PngNormalizer, JpegOrientationsAreSetUpright)
{
    const QByteArray stored = StreamedPictures::jpegPicture(64, 32);
    for (quint16 orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const QByteArray jpeg = withOrientation(stored, orientation);
        QBuffer buffer;
        buffer.setData(jpeg);
        buffer.open(QIODevice::ReadOnly);
        QImageReader qtReader(&buffer);
        qtReader.setAutoTransform(true);
        const QImage expected = qtReader.read();
        ASSERT_FALSE(expected.isNull());
        const QImage whole = QImage::fromData(normalizedPNGData(jpeg));
        const QImage reduced = PictureSource::fromData(jpeg)->decode(32);
        ASSERT_EQ(whole.size(), expected.size());
        ASSERT_EQ(reduced.size(), expected.size() / 2);
        const QList<QColor> wanted = quarterColours(expected);
        for (const QImage &seen : {whole, reduced}) {
            const QList<QColor> colours = quarterColours(seen);
            for (qsizetype q = 0; q < 4; ++q) {
                EXPECT_NEAR(colours[q].red(), wanted[q].red(), 6) << "quarter " << q;
                EXPECT_NEAR(colours[q].green(), wanted[q].green(), 6) << "quarter " << q;
                EXPECT_NEAR(colours[q].blue(), wanted[q].blue(), 6) << "quarter " << q;
            }
        }
    }
}

namespace {

// The result read reduced to 64 × 64, so that no full-size picture is held.
QImage thumbnailOf(const QByteArray &png)
{
    return PictureSource::fromData(png)->decodeAtMost(64).convertToFormat(QImage::Format_ARGB32);
}

QColor expectedQuarter(size_t quarter, StreamedPictures::Colour colour)
{
    using namespace StreamedPictures;
    const auto &q = quarters[quarter];
    const bool grey = colour == Colour::Grey || colour == Colour::GreyAlpha;
    return QColor(q[0], grey ? q[0] : q[1], grey ? q[0] : q[2], hasAlpha(colour) ? q[3] : 255);
}

} // namespace

namespace {

enum class Stored { Png, PngInterlaced, TiffStrips, TiffOneStrip, TiffTiles, Jpeg };

struct DepthCase
{
    const char *name;
    Stored stored;
    int depth;
    StreamedPictures::Colour colour;
    QSize size;
    QSize expected;
};

using StreamedPictures::Colour;
const DepthCase depthCases[] = {
    {"Png16Rgb", Stored::Png, 16, Colour::Rgb, {6000, 4000}, {6000, 4000}},
    {"Png16RgbWide", Stored::Png, 16, Colour::Rgb, {12000, 4000}, {8192, 2730}},
    {"Png16Rgba", Stored::Png, 16, Colour::Rgba, {6000, 4000}, {6000, 4000}},
    {"Png16Grey", Stored::Png, 16, Colour::Grey, {10000, 5000}, {8192, 4096}},
    {"Png16GreyAlpha", Stored::Png, 16, Colour::GreyAlpha, {12000, 4000}, {8192, 2730}},
    {"Png8Rgb", Stored::Png, 8, Colour::Rgb, {10000, 5000}, {8192, 4096}},
    {"Png8Rgba", Stored::Png, 8, Colour::Rgba, {12000, 4000}, {8192, 2730}},
    {"Png8Grey", Stored::Png, 8, Colour::Grey, {20000, 20000}, {8192, 8192}},
    {"Png8GreyAlpha", Stored::Png, 8, Colour::GreyAlpha, {10000, 5000}, {8192, 4096}},
    {"PngPalette", Stored::Png, 8, Colour::Palette, {10000, 5000}, {8192, 4096}},
    {"PngPaletteTransparent", Stored::Png, 8, Colour::PaletteAlpha, {6000, 4000}, {6000, 4000}},
    {"PngInterlaced8Rgba", Stored::PngInterlaced, 8, Colour::Rgba, {8000, 6000}, {8000, 6000}},
    {"PngInterlaced16Rgba", Stored::PngInterlaced, 16, Colour::Rgba, {8000, 6000}, {8000, 6000}},
    // Reduced to less than half its height: the last pass alone is read.
    {"PngInterlaced8GreyTall", Stored::PngInterlaced, 8, Colour::Grey, {4000, 20000}, {1638, 8192}},
    {"Tiff8RgbStrips", Stored::TiffStrips, 8, Colour::Rgb, {10000, 5000}, {8192, 4096}},
    {"Tiff16RgbaStrips", Stored::TiffStrips, 16, Colour::Rgba, {6000, 4000}, {6000, 4000}},
    {"Tiff8RgbOneStrip", Stored::TiffOneStrip, 8, Colour::Rgb, {10000, 5000}, {8192, 4096}},
    {"Tiff16GreyAlphaOneStrip", Stored::TiffOneStrip, 16, Colour::GreyAlpha, {8000, 6000}, {8000, 6000}},
    {"Tiff16GreyTiles", Stored::TiffTiles, 16, Colour::Grey, {12000, 4000}, {8192, 2730}},
    {"Tiff8GreyAlphaTiles", Stored::TiffTiles, 8, Colour::GreyAlpha, {6000, 4000}, {6000, 4000}},
    {"Jpeg48Megapixels", Stored::Jpeg, 8, Colour::Rgb, {8000, 6000}, {8000, 6000}},
    {"Jpeg72Megapixels", Stored::Jpeg, 8, Colour::Rgb, {12000, 6000}, {8192, 4096}},
    {"Jpeg300Megapixels", Stored::Jpeg, 8, Colour::Rgb, {20000, 15000}, {8192, 6144}},
};

QByteArray storedPicture(const DepthCase &c)
{
    using namespace StreamedPictures;
    const int w = c.size.width();
    const int h = c.size.height();
    switch (c.stored) {
    case Stored::Png:
    case Stored::PngInterlaced:
        return pngPicture(w, h, c.depth, c.colour, c.stored == Stored::PngInterlaced);
    case Stored::TiffStrips:
        return tiffPicture(w, h, c.depth, c.colour, TiffLayout::Strips);
    case Stored::TiffOneStrip:
        return tiffPicture(w, h, c.depth, c.colour, TiffLayout::OneStrip);
    case Stored::TiffTiles:
        return tiffPicture(w, h, c.depth, c.colour, TiffLayout::Tiles);
    case Stored::Jpeg:
        return jpegPicture(w, h);
    }
    return {};
}

class PictureDepths : public ::testing::TestWithParam<DepthCase>
{
};

} // namespace

// PNG and TIFF pictures of every depth and colour type are read reduced, whatever their size
// within the pixel limit: none is refused for the memory a whole decode would take. One case a
// test, since each writes and reads a picture of tens of megapixels.
TEST_P(PictureDepths, AreRecordedAtTheirSize)
{
    const DepthCase &c = GetParam();
    const QByteArray picture = storedPicture(c);
    ASSERT_EQ(sizeOf(picture), c.size);
    const QByteArray result = normalizedPNGData(picture);
    EXPECT_EQ(sizeOf(result), c.expected);
    const QImage seen = thumbnailOf(result);
    ASSERT_FALSE(seen.isNull());
    const int w = seen.width();
    const int h = seen.height();
    const QPoint corners[] = {{w / 16, h / 16}, {w - 1 - w / 16, h / 16}, {w / 16, h - 1 - h / 16},
        {w - 1 - w / 16, h - 1 - h / 16}};
    // JPEG keeps colour to within a few steps.
    const int tolerance = c.stored == Stored::Jpeg ? 6 : 2;
    for (size_t quarter = 0; quarter < 4; ++quarter) {
        const QColor pixel = seen.pixelColor(corners[quarter]);
        const QColor expected = expectedQuarter(quarter, c.colour);
        EXPECT_NEAR(pixel.red(), expected.red(), tolerance) << "quarter " << quarter;
        EXPECT_NEAR(pixel.green(), expected.green(), tolerance) << "quarter " << quarter;
        EXPECT_NEAR(pixel.blue(), expected.blue(), tolerance) << "quarter " << quarter;
        EXPECT_EQ(pixel.alpha(), expected.alpha()) << "quarter " << quarter;
    }
}

INSTANTIATE_TEST_SUITE_P(PngNormalizer, PictureDepths, ::testing::ValuesIn(depthCases),
    [](const ::testing::TestParamInfo<DepthCase> &info) { return std::string(info.param.name); });

// One-bit grey, whose rows Qt's reader would have decoded whole.
TEST(PngNormalizer, OneBitGreyIsRecordedAtItsSize)
{
    EXPECT_EQ(sizeOf(normalizedPNGData(hugeBlankPng(8000, 5000))), QSize(8000, 5000));
}

namespace {

// Bytes this process has read through system calls so far.
qint64 bytesReadByProcess()
{
    return TestSupport::procValue(QStringLiteral("/proc/self/io"), "rchar:");
}

} // namespace

TEST(PngNormalizer, FilesAreJudgedByTheirHeaderBeforeBeingRead)
{
    QTemporaryDir dir;
    const auto file = [&dir](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    ASSERT_TRUE(TestSupport::writeFile(file("photo.jpg"), jpegTurnedQuarter(40, 30)));
    ASSERT_TRUE(TestSupport::writeFile(file("notes.txt"), "just words"));
    ASSERT_TRUE(TestSupport::sparseFile(file("big.bin"), 2'000'000'000));
    // A picture header followed by more bytes than a canvas file keeps.
    ASSERT_TRUE(TestSupport::writeFile(file("padded.png"), png(10, 10)));
    ASSERT_TRUE(QFile(file("padded.png")).resize(PngNormalizer::maxFileBytes + 1));
    ASSERT_TRUE(TestSupport::writeFile(file("huge.png"), hugeBlankPng(20000, 20001)));

    EXPECT_EQ(sizeOf(normalizedPNGFile(file("photo.jpg"), noTime)), QSize(30, 40));
    EXPECT_TRUE(normalizedPNGFile(file("missing.png"), noTime).isEmpty());
    struct Case
    {
        const char *name;
        QString path;
    };
    const Case refused[] = {
        {"not a picture", file("notes.txt")},
        {"2 GB of zeros", file("big.bin")},
        {"a picture larger than a canvas keeps", file("padded.png")},
        {"too many pixels in the header", file("huge.png")},
    };
    for (const Case &c : refused) {
        const qint64 before = bytesReadByProcess();
        EXPECT_TRUE(normalizedPNGFile(c.path, noTime).isEmpty()) << c.name;
        EXPECT_LT(bytesReadByProcess() - before, 1'000'000) << c.name;
    }
}
