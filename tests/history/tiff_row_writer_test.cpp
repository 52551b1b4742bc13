/*
 * Checks TIFF output by reading it back through two independent decoders. Generated PNGs pass
 * through the normaliser and then tiffData, and the result is decoded once by libtiff directly and
 * once by Qt's image reader. Both readings are compared with Qt's reading of the source PNG, which
 * serves as the reference. The libtiff side works from memory: a set of callbacks lets it treat a
 * QBuffer as its file.
 */
#include "history/png_normalizer.h"
#include "history/streamed_picture_fixtures.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <tiffio.h>

namespace {

using StreamedPictures::Colour;

struct TiffCase
{
    const char *name;
    Colour colour;
    int depth;
};

// A failed decode yields a null image, whose size of 0 × 0 makes the size checks in the tests
// fail.
QImage read(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).read();
}

tmsize_t readBytes(thandle_t handle, void *out, tmsize_t length)
{
    auto *source = static_cast<QBuffer *>(handle);
    return tmsize_t(source->read(static_cast<char *>(out), qint64(length)));
}
// The view is opened only for reading, so any attempt to write is reported as an error.
tmsize_t writeNothing(thandle_t, void *, tmsize_t)
{
    return -1;
}
// The offset is relative to the start, the current position or the end, as with fseek. For
// SEEK_END in a 1000-byte buffer, an offset of 0 gives position 1000.
toff_t seekBytes(thandle_t handle, toff_t offset, int whence)
{
    auto *source = static_cast<QBuffer *>(handle);
    const qint64 base = whence == SEEK_CUR ? source->pos() : whence == SEEK_END ? source->size() : 0;
    return source->seek(base + qint64(offset)) ? toff_t(source->pos()) : toff_t(-1);
}
// The QBuffer belongs to readWithLibtiff, so closing the TIFF has nothing to release here.
int closeNothing(thandle_t)
{
    return 0;
}
toff_t sizeOf(thandle_t handle)
{
    return toff_t(static_cast<QBuffer *>(handle)->size());
}
// Zero tells libtiff that mapping is unavailable, and it falls back to the read and seek
// callbacks.
int mapNothing(thandle_t, void **, toff_t *)
{
    return 0;
}
void unmapNothing(thandle_t, void *, toff_t) { }

// What libtiff itself reads: the stored samples of each row, as 8-bit RGBA, and how the
// picture is compressed.
struct LibtiffView
{
    QImage pixels;
    uint16_t compression = 0;
    float dotsPerInch = 0;
    QByteArray iccProfile;
};

// If the bytes cannot be opened, the view comes back with its defaults: null pixels and
// compression 0.
LibtiffView readWithLibtiff(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    LibtiffView view;
    TIFF *tiff = TIFFClientOpen("test", "r", &buffer, readBytes, writeNothing, seekBytes, closeNothing,
        sizeOf, mapNothing, unmapNothing);
    if (!tiff)
        return view;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t samples = 0;
    uint32_t iccLength = 0;
    void *icc = nullptr;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &view.compression);
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &view.dotsPerInch);
    // The profile's memory belongs to the TIFF handle, so it is copied before TIFFClose.
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &iccLength, &icc))
        view.iccProfile = QByteArray(static_cast<const char *>(icc), qsizetype(iccLength));
    view.pixels = QImage(int(width), int(height), QImage::Format_RGBA8888);
    std::vector<uchar> row(size_t(TIFFScanlineSize(tiff)));
    for (uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tiff, row.data(), y, 0) != 1) {
            // A partly read picture is discarded whole, so the comparison with the reference fails
            // instead of seeing uninitialised rows. Leaving by break still reaches TIFFClose.
            view.pixels = {};
            break;
        }
        uchar *out = view.pixels.scanLine(int(y));
        for (uint32_t x = 0; x < width; ++x, out += 4) {
            // Indexing by samples alone assumes one byte a sample, interleaved: with four samples,
            // pixel 3 starts at byte 12. The 16-bit case therefore matches only if its TIFF holds
            // eight-bit samples.
            const uchar *in = row.data() + size_t(x) * samples;
            const bool grey = samples <= 2;
            out[0] = in[0];
            out[1] = grey ? in[0] : in[1];
            out[2] = grey ? in[0] : in[2];
            out[3] = samples == 2 ? in[1] : samples == 4 ? in[3] : 255;
        }
    }
    TIFFClose(tiff);
    return view;
}

// The largest difference of any sample; 256 when the sizes differ.
int largestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *p = a.constScanLine(y);
        const uchar *q = b.constScanLine(y);
        // Four bytes a pixel are assumed, so both images must be in a format such as RGBA8888.
        // Rows are fetched one by one because a scan line may be padded.
        for (int i = 0; i < a.width() * 4; ++i)
            largest = std::max(largest, std::abs(int(p[i]) - int(q[i])));
    }
    return largest;
}

} // namespace

// The TIFF form of a history picture is written row by row, deflated: libtiff and Qt read the
// very pixels the PNG holds, its resolution and colour profile with them, from bytes far
// smaller than the pixels.
TEST(TiffRowWriter, LibtiffAndQtReadThePixelsOfThePng)
{
    const TiffCase cases[] = {
        {"grey", Colour::Grey, 8},
        {"grey and alpha", Colour::GreyAlpha, 8},
        {"RGB", Colour::Rgb, 8},
        {"RGBA, translucent quarter", Colour::Rgba, 8},
        {"RGBA, 16-bit", Colour::Rgba, 16},
        {"palette with alpha", Colour::PaletteAlpha, 8},
    };
    const QSize size(600, 400);
    for (const TiffCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Through the normaliser, as the history stores pictures: resolution and profile recorded.
        const QByteArray png
            = normalizedPNGData(StreamedPictures::pngPicture(size.width(), size.height(), c.depth, c.colour));
        // Sixteen-bit samples are the eight-bit ones times 257, so 200 is stored as 51400 and
        // returns to 200 here without rounding loss.
        const QImage expected = read(png).convertToFormat(QImage::Format_RGBA8888);
        ASSERT_EQ(expected.size(), size);
        const QByteArray tiff = tiffData(png);
        ASSERT_TRUE(carriesSignature(tiff, QStringLiteral("image/tiff")));
        const LibtiffView libtiff = readWithLibtiff(tiff);
        EXPECT_EQ(libtiff.compression, COMPRESSION_ADOBE_DEFLATE);
        // The limit is 600 × 400 / 10 = 24000 bytes, whereas the RGBA pixels alone take 960000.
        EXPECT_LT(tiff.size(), qint64(size.width()) * size.height() / 10);
        EXPECT_EQ(libtiff.pixels, expected);
        const QImage qt = read(tiff);
        // Qt premultiplies what it reads: translucent colour may differ by a level.
        EXPECT_LE(largestDifference(qt.convertToFormat(QImage::Format_RGBA8888), expected), 1);
        // The PNG records it in dots per metre.
        EXPECT_NEAR(libtiff.dotsPerInch, 72, 0.05);
        // Whole dots per metre cannot express 72 dots per inch exactly: 2835 comes back as about
        // 72.009, hence the tolerance above. Both Qt readings are whole numbers and must agree
        // exactly.
        EXPECT_EQ(qt.dotsPerMeterX(), read(png).dotsPerMeterX());
    }
}

TEST(TiffRowWriter, TheColourProfileGoesWithThePicture)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 240));
    image.setColorSpace(QColorSpace::DisplayP3);
    const QByteArray png = normalizedPNGData(encodePNG(image));
    const LibtiffView libtiff = readWithLibtiff(tiffData(png));
    // Checked first, since two missing profiles would also compare equal.
    EXPECT_FALSE(libtiff.iccProfile.isEmpty());
    EXPECT_EQ(libtiff.iccProfile, read(png).colorSpace().iccProfile());
    EXPECT_EQ(read(tiffData(png)).colorSpace(), QColorSpace(QColorSpace::DisplayP3));
}
