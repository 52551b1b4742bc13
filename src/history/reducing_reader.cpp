/*
 * Decodes a picture row by row, shrinks it by averaging and hands it on upright at a chosen size.
 * Rows flow from a decoder's readRows, through a RowReducer where the sizes differ, to read(),
 * which turns them by the recorded orientation and passes them to the caller's function. png() and
 * image() are two such callers, one feeding a PngBandWriter and the other filling a QImage. The
 * decoder's size, m_size, is shared state: scaleToAtLeast may lower it before reading, and the
 * reducer works from the value after that.
 */
#include "history/reducing_reader.h"

#include "history/jpeg_row_reader.h"
#include "history/png_band_writer.h"
#include "history/tiff_row_reader.h"

#include <QColorSpace>
#include <algorithm>
#include <cstring>
#include <png.h>
#include <vector>

namespace {

constexpr double inchesPerMetre = 1 / 0.0254;

bool isPng(const QByteArray &data)
{
    return data.startsWith("\x89PNG\r\n\x1a\n");
}

// libpng reports a failure by calling its error function, which must not return: it throws,
// and the reader or writer that owns the structures frees them as the exception passes.
struct PngFailure
{
};

[[noreturn]] void failPng(png_structp, png_const_charp)
{
    throw PngFailure();
}

void ignorePngWarning(png_structp, png_const_charp) { }

struct MemorySource
{
    const QByteArray *data = nullptr;
    qsizetype at = 0;
};

void readFromMemory(png_structp png, png_bytep out, size_t length)
{
    auto *source = static_cast<MemorySource *>(png_get_io_ptr(png));
    // libpng's read function returns nothing, so running out of data is thrown. With 100 bytes and
    // at on 96, a request for 8 finds 4 and fails; at never passes the size, so the subtraction
    // cannot go negative.
    if (length > size_t(source->data->size() - source->at))
        throw PngFailure();
    std::memcpy(out, source->data->constData() + source->at, length);
    source->at += qsizetype(length);
}

class PngRowReader : public ReducingReader
{
public:
    explicit PngRowReader(const QByteArray &data)
        : m_data(data)
    {
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failPng, ignorePngWarning);
        if (m_png)
            m_info = png_create_info_struct(m_png);
        // Points into this object, so a reader must stay where it was made; open() keeps it behind
        // a unique_ptr.
        m_source.data = &m_data;
    }
    ~PngRowReader() override { png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr); }

    bool readHeader()
    {
        if (!m_info)
            return false;
        try {
            png_set_read_fn(m_png, &m_source, readFromMemory);
            png_read_info(m_png, m_info);
            const int depth = png_get_bit_depth(m_png, m_info);
            const int type = png_get_color_type(m_png, m_info);
            if (depth == 16)
                png_set_scale_16(m_png);
            if (type == PNG_COLOR_TYPE_PALETTE)
                png_set_palette_to_rgb(m_png);
            if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
                png_set_expand_gray_1_2_4_to_8(m_png);
            if (png_get_valid(m_png, m_info, PNG_INFO_tRNS))
                png_set_tRNS_to_alpha(m_png);
            m_interlaced = png_get_interlace_type(m_png, m_info) != PNG_INTERLACE_NONE;
            // The conversions requested above count only from here, so channels and row bytes are
            // asked afterwards: a palette picture with transparency goes from 1 channel to 4. No
            // interlace handling is requested, so libpng leaves the Adam7 passes for readPasses to
            // put together.
            png_read_update_info(m_png, m_info);
            m_size = QSize(int(png_get_image_width(m_png, m_info)), int(png_get_image_height(m_png, m_info)));
            m_channels = png_get_channels(m_png, m_info);
            m_storedHeight = m_size.height();
            readColourAndResolution();
        } catch (const PngFailure &) {
            return false;
        }
        return !m_size.isEmpty() && m_channels >= 1 && m_channels <= 4;
    }

protected:
    // The last of the seven passes holds every odd row whole: where the picture is reduced to
    // half its height or less, it alone is read, as a picture of half the height.
    void scaleToAtLeast(QSize stored) override
    {
        // The odd rows number height / 2, rounded down: 1001 rows have 500 of them, enough for a
        // target of up to 500 rows. The width stays whole, and the reducer does what shrinking is
        // left.
        m_oddRowsOnly = m_interlaced && qint64(stored.height()) * 2 <= m_size.height();
        if (m_oddRowsOnly)
            m_size.setHeight(m_size.height() / 2);
    }

    bool readRows(const Row &row) override
    {
        try {
            if (m_interlaced)
                return readPasses(row);
            std::vector<uchar> samples(png_get_rowbytes(m_png, m_info));
            for (int y = 0; y < m_size.height(); ++y) {
                png_read_row(m_png, samples.data(), nullptr);
                row(samples.data());
            }
            // Returns without reading the chunks after the pixels, so damage there does not spoil
            // the picture.
            return true;
        } catch (const PngFailure &) {
            return false;
        }
    }

private:
    void readColourAndResolution()
    {
        png_uint_32 perMetreX = 0;
        png_uint_32 perMetreY = 0;
        int unit = 0;
        if (png_get_pHYs(m_png, m_info, &perMetreX, &perMetreY, &unit) && unit == PNG_RESOLUTION_METER
            && perMetreX > 0)
            m_dotsPerInch = perMetreX / inchesPerMetre;
        png_charp name = nullptr;
        int compression = 0;
        png_bytep profile = nullptr;
        png_uint_32 length = 0;
        if (png_get_iCCP(m_png, m_info, &name, &compression, &profile, &length) && profile)
            m_iccProfile = QByteArray(reinterpret_cast<const char *>(profile), qsizetype(length));
        int intent = 0;
        if (png_get_sRGB(m_png, m_info, &intent))
            m_srgbIntent = intent;
        double gamma = 0;
        if (png_get_gAMA(m_png, m_info, &gamma) && gamma > 0)
            m_gamma = gamma;
    }

    // Adam7 hands seven subsampled pictures in turn. The first six together make the even
    // rows, which are held until the last pass brings the odd rows between them.
    bool readPasses(const Row &row)
    {
        constexpr int passes = 7;
        constexpr int oddRowsPass = passes - 1;
        const auto width = png_uint_32(m_size.width());
        const auto height = png_uint_32(m_storedHeight);
        const size_t pixelBytes = size_t(m_channels);
        const size_t rowBytes = size_t(width) * pixelBytes;
        // Even rows include row 0, so 5 rows have 3 of them. The buffer is checked against the
        // budget before it is allocated.
        const size_t evenRows = m_oddRowsOnly ? 0 : (size_t(height) + 1) / 2;
        if (qint64(rowBytes) * qint64(evenRows) > bandBudgetBytes)
            return false;
        std::vector<uchar> even(rowBytes * evenRows);
        std::vector<uchar> pass(rowBytes);
        size_t evenHanded = 0;
        for (int p = 0; p < passes; ++p) {
            const png_uint_32 columns = PNG_PASS_COLS(width, p);
            const png_uint_32 rows = PNG_PASS_ROWS(height, p);
            // libpng skips passes without pixels by itself, so asking for their rows would take
            // rows of the next pass. A picture 4 columns wide has none in the second pass, which
            // starts at column 4.
            if (columns == 0 || rows == 0)
                continue;
            for (png_uint_32 r = 0; r < rows; ++r) {
                png_read_row(m_png, pass.data(), nullptr);
                // By now the even rows are complete. Even row r goes out just before odd row r of
                // this pass, which gives 0, 1, 2, 3 and so on.
                if (p == oddRowsPass) {
                    if (!m_oddRowsOnly)
                        row(even.data() + evenHanded++ * rowBytes);
                    row(pass.data());
                    continue;
                }
                if (m_oddRowsOnly)
                    continue;
                const png_uint_32 y = PNG_PASS_START_ROW(p) + r * PNG_PASS_ROW_OFFSET(p);
                uchar *line = even.data() + size_t(y / 2) * rowBytes;
                for (png_uint_32 i = 0; i < columns; ++i) {
                    const png_uint_32 x = PNG_PASS_START_COL(p) + i * PNG_PASS_COL_OFFSET(p);
                    std::memcpy(
                        line + size_t(x) * pixelBytes, pass.data() + size_t(i) * pixelBytes, pixelBytes);
                }
            }
        }
        // An odd height ends on an even row with no odd row after it: of 5 rows, row 4 is handed
        // here. A picture of one row comes out here entirely.
        for (; evenHanded < evenRows; ++evenHanded)
            row(even.data() + evenHanded * rowBytes);
        return true;
    }

    const QByteArray m_data;
    MemorySource m_source;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    bool m_interlaced = false;
    bool m_oddRowsOnly = false;
    int m_storedHeight = 0;
};

// Sums each target pixel's share of the source rows and hands the average once its last
// source row has arrived. Colour is weighed by alpha, so transparent pixels lend no colour.
class RowReducer
{
public:
    RowReducer(QSize source, QSize target, int channels, const ReducingReader::Row &handOut)
        : m_source(source)
        , m_target(target)
        , m_channels(channels)
        , m_alpha(channels == 2 || channels == 4)
        , m_handOut(handOut)
        , m_column(size_t(source.width()))
        , m_columnCount(size_t(target.width()))
        , m_sums(size_t(target.width()) * size_t(channels))
        , m_out(size_t(target.width()) * size_t(channels))
    {
        // Columns are shared out in whole pixels, so the shares can differ: from 5 to 2, source
        // columns 0 to 2 go to 0 while 3 and 4 go to 1. The target must not be wider than the
        // source, or some columns would get nothing.
        for (int x = 0; x < source.width(); ++x) {
            m_column[size_t(x)] = int(qint64(x) * target.width() / source.width());
            ++m_columnCount[size_t(m_column[size_t(x)])];
        }
    }

    void add(const uchar *samples)
    {
        // Rows are shared out the same way. As the target is no taller than the source, the band
        // moves on by at most one, so a single flush never skips a target row.
        const int band = int(qint64(m_sourceRow) * m_target.height() / m_source.height());
        if (band != m_targetRow)
            flush();
        switch (m_channels) {
        case 1:
            addRow<1>(samples);
            break;
        case 2:
            addRow<2>(samples);
            break;
        case 3:
            addRow<3>(samples);
            break;
        default:
            addRow<4>(samples);
            break;
        }
        ++m_rowsInBand;
        ++m_sourceRow;
    }

    // True once every target row has been handed.
    bool finish()
    {
        // The last band has no following row to trigger its flush. Too few source rows leave the
        // count short and the answer false.
        if (m_rowsInBand > 0)
            flush();
        return m_targetRow == m_target.height();
    }

private:
    // One loop for each number of channels, so the compiler unrolls the samples of a pixel.
    template <int c> void addRow(const uchar *samples)
    {
        constexpr bool alpha = c == 2 || c == 4;
        constexpr int alphaAt = c - 1;
        const int *column = m_column.data();
        quint64 *allSums = m_sums.data();
        for (int x = 0; x < m_source.width(); ++x) {
            const uchar *pixel = samples + size_t(x) * c;
            quint64 *sums = allSums + size_t(column[x]) * c;
            if constexpr (alpha) {
                const quint32 a = pixel[alphaAt];
                for (int k = 0; k < alphaAt; ++k)
                    sums[k] += quint32(pixel[k]) * a;
                sums[alphaAt] += a;
            } else {
                for (int k = 0; k < c; ++k)
                    sums[k] += pixel[k];
            }
        }
    }

    void flush()
    {
        const int c = m_channels;
        const int alphaAt = c - 1;
        for (int x = 0; x < m_target.width(); ++x) {
            const quint64 count = quint64(m_columnCount[size_t(x)]) * quint64(m_rowsInBand);
            const quint64 *sums = m_sums.data() + size_t(x) * size_t(c);
            uchar *out = m_out.data() + size_t(x) * size_t(c);
            if (m_alpha) {
                // An opaque red of 255 beside a fully transparent pixel gives (65025 + 127) / 255
                // = 255 for red and (255 + 1) / 2 = 128 for alpha, so the edge fades without
                // darkening. Adding half the divisor rounds to the nearest value.
                const quint64 alpha = sums[alphaAt];
                for (int k = 0; k < alphaAt; ++k)
                    out[k] = alpha == 0 ? 0 : uchar((sums[k] + alpha / 2) / alpha);
                out[alphaAt] = count == 0 ? 0 : uchar((alpha + count / 2) / count);
            } else {
                for (int k = 0; k < c; ++k)
                    out[k] = count == 0 ? 0 : uchar((sums[k] + count / 2) / count);
            }
        }
        // The same buffer serves the next row, so the receiver must use or copy it before
        // returning.
        m_handOut(m_out.data());
        std::fill(m_sums.begin(), m_sums.end(), 0);
        m_rowsInBand = 0;
        ++m_targetRow;
    }

    const QSize m_source;
    const QSize m_target;
    const int m_channels;
    const bool m_alpha;
    const ReducingReader::Row &m_handOut;
    std::vector<int> m_column;
    std::vector<quint32> m_columnCount;
    std::vector<quint64> m_sums;
    std::vector<uchar> m_out;
    int m_sourceRow = 0;
    int m_targetRow = 0;
    int m_rowsInBand = 0;
};

} // namespace

ReducingReader::ReducingReader() = default;
ReducingReader::~ReducingReader() = default;

bool ReducingReader::readsFormatOf(const QByteArray &start)
{
    return isPng(start) || isTiff(start) || isJpeg(start);
}

std::unique_ptr<ReducingReader> ReducingReader::open(const QByteArray &data)
{
    if (isPng(data)) {
        auto reader = std::make_unique<PngRowReader>(data);
        return reader->readHeader() ? std::move(reader) : nullptr;
    }
    if (isTiff(data))
        return openTiff(data);
    if (isJpeg(data))
        return openJpeg(data);
    return nullptr;
}

bool ReducingReader::read(QSize target, const Row &row)
{
    const QSize upright = size();
    if (target.isEmpty() || target.width() > upright.width() || target.height() > upright.height())
        return false;
    const QSize stored = m_orientation >= 5 ? target.transposed() : target;
    if (m_orientation == 1)
        return readStored(stored, row);
    // A turned row gathers a pixel from every stored row: the reduced picture is held, in bands
    // of upright rows (stored columns) where the decoder holds much besides.
    const bool transposed = m_orientation >= 5;
    const size_t pixelBytes = size_t(m_channels);
    const qint64 pictureBytes = qint64(stored.width()) * stored.height() * m_channels;
    // Rounded up, so one byte more than a band's worth makes two bands. Each band after the first
    // decodes the picture again from the start, trading time for memory; 1000 rows in 3 bands go
    // as 334, 334 and 332.
    const qint64 bands = transposed && heldWhileReading() > 0 ? (pictureBytes - 1) / turnedBandBytes + 1 : 1;
    const int bandRows = int((target.height() + bands - 1) / bands);
    for (int first = 0; first < target.height(); first += bandRows) {
        if (first > 0 && !restart())
            return false;
        const int last = std::min(first + bandRows, target.height()) - 1;
        // The stored columns the band's upright rows come from.
        const int left
            = transposed ? std::min(storedPoint(first, stored).x(), storedPoint(last, stored).x()) : 0;
        // For a turned picture a band is a vertical strip of stored columns. In orientation 8 with
        // 100 stored columns, rows 0 to 9 come from columns 99 down to 90, so left is 90 and 10
        // columns are held.
        const int columns = transposed ? last - first + 1 : stored.width();
        const size_t heldRowBytes = size_t(columns) * pixelBytes;
        std::vector<uchar> held(heldRowBytes * size_t(stored.height()));
        size_t y = 0;
        const bool complete = readStored(stored, [&](const uchar *samples) {
            std::memcpy(held.data() + y++ * heldRowBytes, samples + size_t(left) * pixelBytes, heldRowBytes);
        });
        if (!complete)
            return false;
        // Steps are counted in the held strip, whose lines are columns pixels long, so a step of a
        // whole stored row shrinks to that; its sign keeps the direction.
        const qint64 step = !transposed ? storedStep(stored) : storedStep(stored) > 0 ? columns : -columns;
        std::vector<uchar> line(size_t(target.width()) * pixelBytes);
        for (int ty = first; ty <= last; ++ty) {
            // With 3 by 2 stored pixels in orientation 6, upright row 0 starts at (0, 1), index 3,
            // and steps by -3 to index 0: the left column read upwards.
            const QPoint start = storedPoint(ty, stored);
            qint64 at = qint64(start.y()) * columns + start.x() - left;
            for (int tx = 0; tx < target.width(); ++tx, at += step)
                std::memcpy(
                    line.data() + size_t(tx) * pixelBytes, held.data() + size_t(at) * pixelBytes, pixelBytes);
            row(line.data());
        }
    }
    return true;
}

// The stored place of an upright row's first pixel; storedStep then gives the way to the next. The
// two tables must agree: orientation 3, a half turn, starts at the bottom right and steps by -1.
QPoint ReducingReader::storedPoint(int uprightRow, QSize stored) const
{
    const int y = uprightRow;
    const int right = stored.width() - 1;
    const int bottom = stored.height() - 1;
    switch (m_orientation) {
    case 2:
        return {right, y};
    case 3:
        return {right, bottom - y};
    case 4:
        return {0, bottom - y};
    case 5:
        return {y, 0};
    case 6:
        return {y, bottom};
    case 7:
        return {right - y, bottom};
    case 8:
        return {right - y, 0};
    default:
        return {0, y};
    }
}

qint64 ReducingReader::storedStep(QSize stored) const
{
    switch (m_orientation) {
    case 2:
    case 3:
        return -1;
    case 5:
    case 8:
        return stored.width();
    case 6:
    case 7:
        return -qint64(stored.width());
    default:
        return 1;
    }
}

bool ReducingReader::readStored(QSize stored, const Row &row)
{
    // Must come first, as it can change m_size, which everything below compares with.
    scaleToAtLeast(stored);
    if (stored == m_size)
        return readRows(row);
    if (stored.width() > m_size.width() || stored.height() > m_size.height())
        return false;
    RowReducer reducer(m_size, stored, m_channels, row);
    return readRows([&reducer](const uchar *samples) { reducer.add(samples); }) && reducer.finish();
}

QByteArray ReducingReader::png(QSize target, double dotsPerInch)
{
    PngBandWriter writer({target, m_channels, 8, dotsPerInch, m_iccProfile, m_srgbIntent, m_gamma});
    if (!writer.isValid())
        return {};
    const bool complete = read(target, [&writer](const uchar *samples) { writer.addRow(samples); });
    return complete ? writer.finish() : QByteArray();
}

QImage ReducingReader::image(QSize target)
{
    // The formats Qt's own readers give, which paint fastest.
    const int channels = m_channels;
    const QImage::Format format = channels == 1 ? QImage::Format_Grayscale8
        : channels == 3                         ? QImage::Format_RGB32
                                                : QImage::Format_ARGB32;
    QImage image(target, format);
    if (image.isNull())
        return {};
    int y = 0;
    const bool complete = read(target, [&image, &y, channels](const uchar *samples) {
        // scanLine is asked for each row because QImage pads rows to 4 bytes: a grey row of 5
        // pixels takes 8.
        uchar *line = image.scanLine(y++);
        if (channels == 1) {
            std::memcpy(line, samples, size_t(image.width()));
            return;
        }
        auto *pixels = reinterpret_cast<QRgb *>(line);
        for (int x = 0; x < image.width(); ++x) {
            const uchar *s = samples + size_t(x) * size_t(channels);
            pixels[x] = channels == 2 ? qRgba(s[0], s[0], s[0], s[1])
                : channels == 3       ? qRgb(s[0], s[1], s[2])
                                      : qRgba(s[0], s[1], s[2], s[3]);
        }
    });
    if (!complete)
        return {};
    if (m_dotsPerInch) {
        const int perMetre = qRound(*m_dotsPerInch * inchesPerMetre);
        image.setDotsPerMeterX(perMetre);
        image.setDotsPerMeterY(perMetre);
    }
    // This only labels the image with its colour space; the pixel values stay as they are.
    if (!m_iccProfile.isEmpty())
        image.setColorSpace(QColorSpace::fromIccProfile(m_iccProfile));
    return image;
}
