/*
 * Writes generated samples through PngBandWriter and reads the PNG back with both libpng and Qt,
 * expecting the samples that went in. For each table row the height is worked out from the
 * writer's own band length, samplesOf fills the rows, addRow takes them from the top down and
 * finish gives the bytes. libpngSamples then compares raw bytes, while qtMismatches compares
 * pixels after Qt's conversion to 16-bit colour. Two further tests cover a missing row and headers
 * that must be refused.
 */
#include "history/png_band_writer.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <cstring>
#include <gtest/gtest.h>
#include <png.h>
#include <vector>

namespace {

struct BandCase
{
    const char *name;
    int width;
    int channels;
    // Bits in one sample, 8 or 16 in the table; samplesOf divides it by 8 to get bytes.
    int depth;
    // The height in whole bands of the writer, and rows more or fewer.
    int bands;
    // May be negative: bands 1 with extraRows -1 stops one row short of a full band.
    int extraRows;
};

// Rows that give every filter and deflate something to do: smooth runs, repeats and noise.
std::vector<uchar> samplesOf(int width, int height, int channels, int depth)
{
    const size_t rowBytes = size_t(width) * size_t(channels) * size_t(depth / 8);
    std::vector<uchar> samples(rowBytes * size_t(height));
    // Seeded from the dimensions, so a failing case fails again with the same bytes.
    QRandomGenerator random(quint32(width * 31 + height));
    for (int y = 0; y < height; ++y) {
        uchar *row = samples.data() + size_t(y) * rowBytes;
        // Of each five rows the first is noise, the second repeats it, and the other three are
        // ramps that wrap at 256. In 8-bit RGB, pixel 4 of row 2 gets (4 + 2 * 3) times 1, 2 and
        // 3: 10, 20, 30.
        const int kind = y % 5;
        for (size_t i = 0; i < rowBytes; ++i) {
            if (kind == 0)
                row[i] = uchar(random.bounded(256));
            else if (kind == 1 && y > 0)
                row[i] = row[i - rowBytes];
            else
                row[i] = uchar((i / size_t(channels) + size_t(y) * 3) * (i % size_t(channels) + 1));
        }
    }
    return samples;
}

PngHeader header(QSize size, int channels, int depth)
{
    PngHeader h;
    h.size = size;
    h.channels = channels;
    h.bitDepth = depth;
    return h;
}

// libpng's read callback must deliver exactly the length asked for. On a short read png_error
// doesn't return: it jumps to the setjmp in libpngSamples.
void readFromBuffer(png_structp png, png_bytep out, size_t length)
{
    auto *buffer = static_cast<QBuffer *>(png_get_io_ptr(png));
    if (buffer->read(reinterpret_cast<char *>(out), qint64(length)) != qint64(length))
        png_error(png, "short");
}

// The samples as libpng reads them, untouched: 16-bit samples stay big-endian.
std::vector<uchar> libpngSamples(const QByteArray &bytes, QSize *size, int *channels, int *depth)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uchar> samples;
    // Zero on the first pass; a libpng error comes back here with another value and takes the else
    // branch. The empty result can't equal the written samples, so the test fails instead of the
    // process ending.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &buffer, readFromBuffer);
        png_read_info(png, info);
        *size = QSize(int(png_get_image_width(png, info)), int(png_get_image_height(png, info)));
        *channels = png_get_channels(png, info);
        *depth = png_get_bit_depth(png, info);
        const size_t rowBytes = png_get_rowbytes(png, info);
        samples.resize(rowBytes * size_t(size->height()));
        for (int y = 0; y < size->height(); ++y)
            png_read_row(png, samples.data() + size_t(y) * rowBytes, nullptr);
        // Reads on to the end of the file, so damage after the last row is noticed too.
        png_read_end(png, nullptr);
    } else {
        samples.clear();
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return samples;
}

// Sample k of pixel x in row y, widened to 16 bits as Qt widens 8-bit samples.
quint16 sampleAt(const std::vector<uchar> &samples, int width, int channels, int depth, int x, int y, int k)
{
    // Counts samples, not bytes: with width 7 and 3 channels, x 2, y 1, k 1 gives (7 + 2) * 3 + 1
    // = 28, which is byte 28 at depth 8 and bytes 56 and 57 at depth 16.
    const size_t at = (size_t(y) * size_t(width) + size_t(x)) * size_t(channels) + size_t(k);
    // Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535 and full intensity
    // stays full.
    if (depth == 8)
        return quint16(samples[at] * 257);
    return quint16(samples[at * 2] << 8 | samples[at * 2 + 1]);
}

// How many pixels of Qt's decode differ from the samples.
int qtMismatches(const QByteArray &bytes, const std::vector<uchar> &samples, int width, int height,
    int channels, int depth)
{
    QImage image = QImage::fromData(bytes, "PNG");
    // A failed decode has an empty size and ends here as well; -1 can't pass for the zero
    // mismatches expected.
    if (image.size() != QSize(width, height))
        return -1;
    // This format isn't premultiplied, so colours can be compared exactly even where alpha is low.
    image = image.convertToFormat(QImage::Format_RGBA64);
    int mismatches = 0;
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgba64 *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const auto s = [&](int k) { return sampleAt(samples, width, channels, depth, x, y, k); };
            // One or two channels mean grey, which Qt repeats in red, green and blue. Alpha is the
            // second sample of two or the fourth of four; otherwise the pixel is opaque, 65535.
            const bool grey = channels <= 2;
            const quint16 r = s(0);
            const quint16 g = grey ? r : s(1);
            const quint16 b = grey ? r : s(2);
            const quint16 a = channels == 2 ? s(1) : channels == 4 ? s(3) : 65535;
            const QRgba64 p = line[x];
            if (p.red() != r || p.green() != g || p.blue() != b || p.alpha() != a)
                ++mismatches;
        }
    }
    return mismatches;
}

class PngBands : public ::testing::TestWithParam<BandCase>
{
};

// Each picture is written in bands on several threads, and read back by libpng and by Qt to
// the very samples it was written from, whatever the height against the bands' boundaries.
TEST_P(PngBands, DecodeToTheSamplesWritten)
{
    const BandCase c = GetParam();
    // The height depends on the band length, so a throwaway writer with 1,048,576 rows is asked
    // first. The boundary cases hold only if the real writer uses the same length. With 100 rows
    // to a band, 2 bands and 3 extra rows would give 203.
    const int rowsPerBand = PngBandWriter(header(QSize(c.width, 1 << 20), c.channels, c.depth)).rowsPerBand();
    const int height = std::max(1, c.bands * rowsPerBand + c.extraRows);
    const std::vector<uchar> samples = samplesOf(c.width, height, c.channels, c.depth);

    PngBandWriter writer(header(QSize(c.width, height), c.channels, c.depth));
    ASSERT_TRUE(writer.isValid());
    const size_t rowBytes = size_t(writer.rowBytes());
    for (int y = 0; y < height; ++y)
        writer.addRow(samples.data() + size_t(y) * rowBytes);
    const QByteArray png = writer.finish();
    ASSERT_FALSE(png.isEmpty());

    QSize size;
    int channels = 0;
    int depth = 0;
    const std::vector<uchar> read = libpngSamples(png, &size, &channels, &depth);
    EXPECT_EQ(size, QSize(c.width, height));
    EXPECT_EQ(channels, c.channels);
    EXPECT_EQ(depth, c.depth);
    EXPECT_TRUE(read == samples) << "libpng read other samples";
    EXPECT_EQ(qtMismatches(png, samples, c.width, height, c.channels, c.depth), 0);
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores. At 65537 RGB pixels a row takes 196,611 bytes, well beyond deflate's 32 KB window.
const BandCase bandCases[] = {
    {"OnePixelGrey", 1, 1, 8, 0, 1},
    {"OneColumnGreyPrimedByThousandsOfRows", 1, 1, 8, 1, 1},
    {"OddWidthRgbOneRowShortOfABand", 7, 3, 8, 1, -1},
    {"OddWidthRgbOneBand", 7, 3, 8, 1, 0},
    {"OddWidthRgbOneRowPastABand", 7, 3, 8, 1, 1},
    {"OddWidthRgbTwoBandsAndMore", 7, 3, 8, 2, 3},
    {"GreyAlphaFewRowsPrime", 4099, 2, 8, 2, 1},
    {"Rgba8SeveralBands", 333, 4, 8, 3, -1},
    {"Grey16AroundABand", 1001, 1, 16, 1, 1},
    {"GreyAlpha16", 517, 2, 16, 2, 0},
    {"Rgb16OneRowPastBands", 333, 3, 16, 2, 1},
    {"Rgba16OneRowShort", 333, 4, 16, 2, -1},
    {"RowsWiderThanTheWindow", 65537, 3, 8, 2, 1},
    {"EachRowABand", 140001, 4, 8, 3, 0},
};

INSTANTIATE_TEST_SUITE_P(PngBandWriter, PngBands, ::testing::ValuesIn(bandCases),
    [](const ::testing::TestParamInfo<BandCase> &info) { return std::string(info.param.name); });

TEST(PngBandWriter, GivesNothingUnlessEveryRowCame)
{
    PngBandWriter writer(header(QSize(300, 500), 3, 8));
    const std::vector<uchar> row(size_t(writer.rowBytes()), 7);
    // One row short of the 500 declared: finish must give nothing rather than a truncated picture.
    for (int y = 0; y < 499; ++y)
        writer.addRow(row.data());
    EXPECT_TRUE(writer.finish().isEmpty());
}

TEST(PngBandWriter, RefusesWhatNoPngRecords)
{
    // Each header breaks one rule: a width of zero, five channels where PNG has at most four, and
    // a 12-bit depth, which PNG doesn't have.
    EXPECT_FALSE(PngBandWriter(header(QSize(0, 10), 3, 8)).isValid());
    EXPECT_FALSE(PngBandWriter(header(QSize(10, 10), 5, 8)).isValid());
    EXPECT_FALSE(PngBandWriter(header(QSize(10, 10), 3, 12)).isValid());
}

} // namespace
