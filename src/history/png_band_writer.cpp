#include "history/png_band_writer.h"

#include "history/ordered_pool.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <png.h>
#include <vector>
#include <zlib.h>

namespace {

constexpr double inchesPerMetre = 1 / 0.0254;
// A band holds about this many bytes of rows: enough that priming it costs little, small
// enough that every core gets several.
constexpr qsizetype bandBytes = 512 * 1024;
// What deflate can look back at, and so what primes a band.
constexpr qsizetype windowBytes = 32 * 1024;
// Rows wider than this are refused: a band must fit deflate's 32-bit counts.
constexpr qsizetype mostRowBytes = 256LL * 1024 * 1024;

// Deflate's fastest level: a photo of fine detail compresses to about what the default level
// gives, in a fifth of the time. The filters are chosen per row as libpng chooses them.
constexpr int compressionLevel = 1;

struct PngFailure
{
};

[[noreturn]] void failPng(png_structp, png_const_charp)
{
    throw PngFailure();
}

void ignorePngWarning(png_structp, png_const_charp) { }

void appendToBytes(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

void flushNothing(png_structp) { }

int pngColourType(int channels)
{
    switch (channels) {
    case 1:
        return PNG_COLOR_TYPE_GRAY;
    case 2:
        return PNG_COLOR_TYPE_GRAY_ALPHA;
    case 3:
        return PNG_COLOR_TYPE_RGB;
    default:
        return PNG_COLOR_TYPE_RGBA;
    }
}

// The signature and every chunk before the pixels, as libpng writes them: it checks a colour
// profile and leaves out one it finds fault with rather than failing the picture.
QByteArray pngHead(const PngHeader &header)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failPng, ignorePngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    QByteArray bytes;
    try {
        if (!info)
            throw PngFailure();
        png_set_write_fn(png, &bytes, appendToBytes, flushNothing);
        png_set_benign_errors(png, 1);
        png_set_IHDR(png, info, png_uint_32(header.size.width()), png_uint_32(header.size.height()),
            header.bitDepth, pngColourType(header.channels), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
            PNG_FILTER_TYPE_DEFAULT);
        const auto perMetre = png_uint_32(qRound(header.dotsPerInch * inchesPerMetre));
        png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
        if (!header.iccProfile.isEmpty()) {
            png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE,
                reinterpret_cast<png_const_bytep>(header.iccProfile.constData()),
                png_uint_32(header.iccProfile.size()));
        } else if (header.srgbIntent) {
            png_set_sRGB(png, info, *header.srgbIntent);
        } else if (header.gamma) {
            png_set_gAMA(png, info, *header.gamma);
        }
        png_write_info(png, info);
    } catch (const PngFailure &) {
        bytes.clear();
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return bytes;
}

// The two bytes that open a zlib stream of a 32 KiB window, naming the level as zlib does.
std::array<uchar, 2> zlibHeader(int level)
{
    const int levelFlag = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    const int method = 0x78;
    int flags = levelFlag << 6;
    flags += 31 - (method * 256 + flags) % 31;
    return {uchar(method), uchar(flags)};
}

uchar paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return uchar(a);
    return uchar(pb <= pc ? b : c);
}

// One row filtered by PNG filter `type` (0 none, 1 sub, 2 up, 3 average, 4 Paeth) behind its
// type byte.
void filterRow(int type, const uchar *row, const uchar *above, size_t n, size_t bpp, uchar *out)
{
    out[0] = uchar(type);
    uchar *f = out + 1;
    switch (type) {
    case 1:
        for (size_t i = 0; i < n; ++i)
            f[i] = uchar(row[i] - (i >= bpp ? row[i - bpp] : 0));
        return;
    case 2:
        for (size_t i = 0; i < n; ++i)
            f[i] = uchar(row[i] - above[i]);
        return;
    case 3:
        for (size_t i = 0; i < n; ++i)
            f[i] = uchar(row[i] - ((i >= bpp ? row[i - bpp] : 0) + above[i]) / 2);
        return;
    case 4:
        for (size_t i = 0; i < n; ++i) {
            const bool left = i >= bpp;
            f[i] = uchar(row[i] - paeth(left ? row[i - bpp] : 0, above[i], left ? above[i - bpp] : 0));
        }
        return;
    default:
        std::memcpy(f, row, n);
        return;
    }
}

// The filter that leaves the row's samples nearest zero, read as signed, as libpng chooses:
// the nearer, the better deflate does with them. All five are weighed in one pass.
int bestFilter(const uchar *row, const uchar *above, size_t n, size_t bpp)
{
    const auto distance = [](int filtered) { return quint64(std::abs(int(qint8(uchar(filtered))))); };
    std::array<quint64, 5> sums {};
    for (size_t i = 0; i < n; ++i) {
        const bool left = i >= bpp;
        const int x = row[i];
        const int a = left ? row[i - bpp] : 0;
        const int b = above[i];
        const int c = left ? above[i - bpp] : 0;
        sums[0] += distance(x);
        sums[1] += distance(x - a);
        sums[2] += distance(x - b);
        sums[3] += distance(x - (a + b) / 2);
        sums[4] += distance(x - paeth(a, b, c));
    }
    return int(std::min_element(sums.cbegin(), sums.cend()) - sums.cbegin());
}

// A band's filtered rows deflated as a piece of the one stream.
struct Deflated
{
    std::vector<uchar> bytes;
    quint32 adler = 1;
    quint32 crc = 0;
    qint64 length = 0;
    bool complete = false;
};

Deflated deflateBand(
    const uchar *dictionary, size_t dictionaryBytes, const uchar *data, size_t length, bool last)
{
    Deflated out;
    z_stream z {};
    if (deflateInit2(&z, compressionLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return out;
    if (dictionaryBytes > 0)
        deflateSetDictionary(&z, dictionary, uInt(dictionaryBytes));
    // Room for the worst case and for the marker a sync flush ends with.
    out.bytes.resize(deflateBound(&z, uLong(length)) + 64);
    z.next_in = const_cast<Bytef *>(data);
    z.avail_in = uInt(length);
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    int status = Z_OK;
    size_t produced = 0;
    for (;;) {
        z.next_out = out.bytes.data() + produced;
        z.avail_out = uInt(out.bytes.size() - produced);
        status = deflate(&z, flush);
        produced = out.bytes.size() - z.avail_out;
        const bool ended = last ? status == Z_STREAM_END : z.avail_in == 0 && z.avail_out > 0;
        if (ended || (status != Z_OK && status != Z_BUF_ERROR))
            break;
        out.bytes.resize(out.bytes.size() * 2);
    }
    deflateEnd(&z);
    out.complete = last ? status == Z_STREAM_END : status == Z_OK || status == Z_BUF_ERROR;
    out.bytes.resize(produced);
    out.bytes.shrink_to_fit();
    out.adler = quint32(adler32_z(adler32_z(0, nullptr, 0), data, length));
    out.crc = quint32(crc32_z(0, out.bytes.data(), out.bytes.size()));
    out.length = qint64(length);
    return out;
}

} // namespace

// Rows as given, from the first that primes the band (and the one above it, which filters
// it) to the band's last.
struct PngBandWriter::Band
{
    std::vector<uchar> rows;
    // The picture row of rows' first.
    int firstRow = 0;
    // The picture row the band begins at.
    int bandRow = 0;
    bool last = false;
    Deflated deflated;
};

PngBandWriter::PngBandWriter(const PngHeader &header)
    : m_header(header)
{
    const bool depthKnown = header.bitDepth == 8 || header.bitDepth == 16;
    const bool channelsKnown = header.channels >= 1 && header.channels <= 4;
    if (!depthKnown || !channelsKnown || header.size.isEmpty())
        return;
    m_rowBytes = qsizetype(header.size.width()) * header.channels * header.bitDepth / 8;
    if (m_rowBytes > mostRowBytes)
        return;
    m_bytes = pngHead(header);
    m_rowsPerBand = int(std::clamp<qsizetype>(bandBytes / m_rowBytes, 1, header.size.height()));
    // Whole rows covering the window, each behind its filter byte.
    m_primingRows = int((windowBytes + m_rowBytes) / (m_rowBytes + 1));
    m_band = std::make_shared<Band>();
    m_band->rows.reserve(size_t(m_rowsPerBand) * size_t(m_rowBytes));
    m_pool = std::make_unique<OrderedPool>();
}

PngBandWriter::~PngBandWriter() = default;

void PngBandWriter::addRow(const uchar *samples)
{
    if (!isValid() || m_rows >= m_header.size.height())
        return;
    m_band->rows.insert(m_band->rows.end(), samples, samples + m_rowBytes);
    ++m_rows;
    if (m_rows - m_band->bandRow == m_rowsPerBand || m_rows == m_header.size.height())
        sendBand();
}

void PngBandWriter::sendBand()
{
    const std::shared_ptr<Band> band = m_band;
    band->last = m_rows == m_header.size.height();
    // The next band starts with the rows that prime it, taken before this band moves on.
    m_band = std::make_shared<Band>();
    m_band->bandRow = m_rows;
    m_band->firstRow = std::max(0, m_rows - m_primingRows - 1);
    const auto from = band->rows.cend() - qsizetype(m_rows - m_band->firstRow) * m_rowBytes;
    m_band->rows.reserve(size_t(m_rowsPerBand + m_rows - m_band->firstRow) * size_t(m_rowBytes));
    m_band->rows.assign(from, band->rows.cend());

    const size_t rowBytes = size_t(m_rowBytes);
    const size_t bpp = size_t(std::max(1, m_header.channels * m_header.bitDepth / 8));
    m_pool->add(
        [band, rowBytes, bpp] {
            const size_t count = band->rows.size() / rowBytes;
            // The first row only filters the next, unless it is the picture's first.
            const size_t start = band->firstRow > 0 ? 1 : 0;
            const size_t priming = size_t(band->bandRow - band->firstRow);
            const std::vector<uchar> zeros(band->firstRow > 0 ? 0 : rowBytes);
            std::vector<uchar> filtered((count - start) * (rowBytes + 1));
            for (size_t r = start; r < count; ++r) {
                const uchar *row = band->rows.data() + r * rowBytes;
                const uchar *above = r == 0 ? zeros.data() : row - rowBytes;
                uchar *out = filtered.data() + (r - start) * (rowBytes + 1);
                filterRow(bestFilter(row, above, rowBytes, bpp), row, above, rowBytes, bpp, out);
            }
            const size_t primingBytes = (priming - start) * (rowBytes + 1);
            const size_t dictionary = std::min<size_t>(primingBytes, size_t(windowBytes));
            band->deflated = deflateBand(filtered.data() + primingBytes - dictionary, dictionary,
                filtered.data() + primingBytes, filtered.size() - primingBytes, band->last);
            band->rows = {};
        },
        [this, band] { writeBand(*band); });
}

void PngBandWriter::writeBand(const Band &band)
{
    const Deflated &d = band.deflated;
    if (!d.complete) {
        m_bytes.clear();
        return;
    }
    if (!isValid())
        return;
    QByteArray before;
    if (!m_firstWritten) {
        const auto opening = zlibHeader(compressionLevel);
        before = QByteArray(reinterpret_cast<const char *>(opening.data()), 2);
        m_firstWritten = true;
    }
    m_adler = quint32(adler32_combine(m_adler, d.adler, d.length));
    QByteArray after;
    if (band.last) {
        after.resize(4);
        qToBigEndian<quint32>(m_adler, after.data());
    }
    const qsizetype length = before.size() + qsizetype(d.bytes.size()) + after.size();
    char lengthBytes[4];
    qToBigEndian<quint32>(quint32(length), lengthBytes);
    m_bytes.append(lengthBytes, 4);
    m_bytes.append("IDAT", 4);
    m_bytes.append(before);
    m_bytes.append(reinterpret_cast<const char *>(d.bytes.data()), qsizetype(d.bytes.size()));
    m_bytes.append(after);
    uLong crc = crc32_z(0, reinterpret_cast<const Bytef *>("IDAT"), 4);
    crc = crc32_z(crc, reinterpret_cast<const Bytef *>(before.constData()), size_t(before.size()));
    crc = crc32_combine(crc, d.crc, z_off_t(d.bytes.size()));
    crc = crc32_z(crc, reinterpret_cast<const Bytef *>(after.constData()), size_t(after.size()));
    char crcBytes[4];
    qToBigEndian<quint32>(quint32(crc), crcBytes);
    m_bytes.append(crcBytes, 4);
}

QByteArray PngBandWriter::finish()
{
    if (!isValid())
        return {};
    m_pool->finish();
    if (!isValid() || m_rows != m_header.size.height())
        return {};
    static const char end[] = "\0\0\0\0IEND\xae\x42\x60\x82";
    m_bytes.append(end, 12);
    return std::exchange(m_bytes, {});
}
