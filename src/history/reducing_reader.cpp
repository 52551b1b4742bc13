#include "history/reducing_reader.h"

#include <QColorSpace>
#include <algorithm>
#include <cstring>
#include <png.h>
#include <tiffio.h>
#include <vector>

namespace {

constexpr double inchesPerMetre = 1 / 0.0254;

bool isPng(const QByteArray &data)
{
    return data.startsWith("\x89PNG\r\n\x1a\n");
}

bool isTiff(const QByteArray &data)
{
    return data.startsWith(QByteArray("II*\0", 4)) || data.startsWith(QByteArray("MM\0*", 4));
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
    if (length > size_t(source->data->size() - source->at))
        throw PngFailure();
    std::memcpy(out, source->data->constData() + source->at, length);
    source->at += qsizetype(length);
}

void appendToBytes(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

void flushNothing(png_structp) { }

class PngRowReader : public ReducingReader
{
public:
    explicit PngRowReader(const QByteArray &data)
        : m_data(data)
    {
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failPng, ignorePngWarning);
        if (m_png)
            m_info = png_create_info_struct(m_png);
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
            m_passes = png_set_interlace_handling(m_png);
            png_read_update_info(m_png, m_info);
            m_size = QSize(int(png_get_image_width(m_png, m_info)), int(png_get_image_height(m_png, m_info)));
            m_channels = png_get_channels(m_png, m_info);
            readColourAndResolution();
        } catch (const PngFailure &) {
            return false;
        }
        // An interlaced picture completes no row before its last pass, so it is held whole.
        const bool heldWhole = m_passes > 1;
        return !m_size.isEmpty() && m_channels >= 1 && m_channels <= 4
            && (!heldWhole || qint64(m_size.width()) * m_size.height() * 4 <= bandBudgetBytes);
    }

protected:
    bool readRows(const Row &row) override
    {
        try {
            const size_t rowBytes = png_get_rowbytes(m_png, m_info);
            if (m_passes <= 1) {
                std::vector<uchar> samples(rowBytes);
                for (int y = 0; y < m_size.height(); ++y) {
                    png_read_row(m_png, samples.data(), nullptr);
                    row(samples.data());
                }
                return true;
            }
            std::vector<uchar> picture(rowBytes * size_t(m_size.height()));
            std::vector<png_bytep> rows(size_t(m_size.height()));
            for (size_t y = 0; y < rows.size(); ++y)
                rows[y] = picture.data() + y * rowBytes;
            png_read_image(m_png, rows.data());
            for (png_bytep samples : rows)
                row(samples);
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

    const QByteArray m_data;
    MemorySource m_source;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    int m_passes = 1;
};

// libtiff reads the bytes in place, through a mapping of them.
struct TiffSource
{
    const QByteArray *data = nullptr;
    toff_t at = 0;
};

tmsize_t readTiff(thandle_t handle, void *out, tmsize_t length)
{
    auto *source = static_cast<TiffSource *>(handle);
    const toff_t size = toff_t(source->data->size());
    const tmsize_t available = source->at >= size ? 0 : tmsize_t(size - source->at);
    const tmsize_t count = std::clamp<tmsize_t>(length, 0, available);
    std::memcpy(out, source->data->constData() + source->at, size_t(count));
    source->at += toff_t(count);
    return count;
}

tmsize_t writeNoTiff(thandle_t, void *, tmsize_t)
{
    return -1;
}

toff_t seekTiff(thandle_t handle, toff_t offset, int whence)
{
    auto *source = static_cast<TiffSource *>(handle);
    const toff_t size = toff_t(source->data->size());
    const toff_t base = whence == SEEK_CUR ? source->at : whence == SEEK_END ? size : 0;
    if (offset > size || base + offset > size)
        return toff_t(-1);
    source->at = base + offset;
    return source->at;
}

int closeTiff(thandle_t)
{
    return 0;
}

toff_t sizeOfTiff(thandle_t handle)
{
    return toff_t(static_cast<TiffSource *>(handle)->data->size());
}

int mapTiff(thandle_t handle, void **base, toff_t *size)
{
    const QByteArray &data = *static_cast<TiffSource *>(handle)->data;
    *base = const_cast<char *>(data.constData());
    *size = toff_t(data.size());
    return 1;
}

void unmapTiff(thandle_t, void *, toff_t) { }

int quietTiff(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

class TiffRowReader : public ReducingReader
{
public:
    explicit TiffRowReader(const QByteArray &data)
        : m_data(data)
    {
        m_source.data = &m_data;
        TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetErrorHandlerExtR(options, quietTiff, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options, quietTiff, nullptr);
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(bandBudgetBytes));
        m_tiff = TIFFClientOpenExt("picture", "r", &m_source, readTiff, writeNoTiff, seekTiff, closeTiff,
            sizeOfTiff, mapTiff, unmapTiff, options);
        TIFFOpenOptionsFree(options);
    }
    ~TiffRowReader() override
    {
        if (m_tiff)
            TIFFClose(m_tiff);
    }

    bool readHeader()
    {
        if (!m_tiff)
            return false;
        uint32_t width = 0;
        uint32_t height = 0;
        uint16_t orientation = ORIENTATION_TOPLEFT;
        if (!TIFFGetField(m_tiff, TIFFTAG_IMAGEWIDTH, &width)
            || !TIFFGetField(m_tiff, TIFFTAG_IMAGELENGTH, &height) || width > uint32_t(INT_MAX)
            || height > uint32_t(INT_MAX))
            return false;
        TIFFGetFieldDefaulted(m_tiff, TIFFTAG_ORIENTATION, &orientation);
        char message[1024] = {};
        if (orientation != ORIENTATION_TOPLEFT || !TIFFRGBAImageOK(m_tiff, message))
            return false;
        TIFFRGBAImage image {};
        if (!TIFFRGBAImageBegin(&image, m_tiff, 0, message))
            return false;
        const bool alpha = image.alpha != 0;
        const bool grey
            = image.photometric == PHOTOMETRIC_MINISBLACK || image.photometric == PHOTOMETRIC_MINISWHITE;
        // libtiff premultiplies colour by a separate alpha, but not grey.
        m_premultiplied = image.alpha == EXTRASAMPLE_ASSOCALPHA || (alpha && !grey);
        TIFFRGBAImageEnd(&image);
        m_size = QSize(int(width), int(height));
        m_channels = (grey ? 1 : 3) + (alpha ? 1 : 0);
        readColourAndResolution();
        return !m_size.isEmpty() && findBand();
    }

protected:
    bool readRows(const Row &row) override
    {
        const bool tiled = TIFFIsTiled(m_tiff);
        const uint32_t bandWidth = m_bandWidth;
        const uint32_t bandHeight = m_bandHeight;
        const qint64 width = m_size.width();
        // libtiff hands each strip or tile with its first row at the bottom.
        std::vector<uint32_t> band(size_t(width) * bandHeight);
        std::vector<uint32_t> tile(tiled ? size_t(bandWidth) * bandHeight : 0);
        std::vector<uchar> samples(size_t(width) * size_t(m_channels));
        for (uint32_t top = 0; top < uint32_t(m_size.height()); top += bandHeight) {
            const uint32_t rows = std::min(bandHeight, uint32_t(m_size.height()) - top);
            if (!tiled && !TIFFReadRGBAStrip(m_tiff, top, band.data()))
                return false;
            for (uint32_t left = 0; tiled && left < uint32_t(width); left += bandWidth) {
                if (!TIFFReadRGBATile(m_tiff, left, top, tile.data()))
                    return false;
                const uint32_t columns = std::min(bandWidth, uint32_t(width) - left);
                for (uint32_t y = 0; y < rows; ++y) {
                    std::memcpy(band.data() + size_t(y) * width + left,
                        tile.data() + size_t(bandHeight - 1 - y) * bandWidth, columns * sizeof(uint32_t));
                }
            }
            for (uint32_t y = 0; y < rows; ++y) {
                const uint32_t at = tiled ? y : rows - 1 - y;
                unpack(band.data() + size_t(at) * width, samples.data());
                row(samples.data());
            }
        }
        return true;
    }

private:
    // A strip, or a row of tiles with one tile besides, is decoded at a time: it must fit.
    bool findBand()
    {
        if (TIFFIsTiled(m_tiff)) {
            TIFFGetField(m_tiff, TIFFTAG_TILEWIDTH, &m_bandWidth);
            TIFFGetField(m_tiff, TIFFTAG_TILELENGTH, &m_bandHeight);
        } else {
            m_bandWidth = uint32_t(m_size.width());
            TIFFGetFieldDefaulted(m_tiff, TIFFTAG_ROWSPERSTRIP, &m_bandHeight);
            m_bandHeight = std::min(m_bandHeight, uint32_t(m_size.height()));
        }
        const qint64 bandPixels = (qint64(m_size.width()) + m_bandWidth) * qint64(m_bandHeight);
        return m_bandWidth > 0 && m_bandHeight > 0 && bandPixels * 4 <= bandBudgetBytes;
    }

    // libtiff's packed pixels as this reader's samples.
    void unpack(const uint32_t *pixels, uchar *out) const
    {
        const bool alpha = m_channels == 2 || m_channels == 4;
        const bool grey = m_channels <= 2;
        for (int x = 0; x < m_size.width(); ++x) {
            const uint32_t pixel = pixels[x];
            const uint32_t a = TIFFGetA(pixel);
            const auto straight = [premultiplied = m_premultiplied, a](uint32_t value) {
                return uchar(!premultiplied || a == 255 ? value
                        : a == 0                        ? 0
                                                        : std::min<uint32_t>(255, (value * 255 + a / 2) / a));
            };
            if (grey) {
                *out++ = straight(TIFFGetR(pixel));
            } else {
                *out++ = straight(TIFFGetR(pixel));
                *out++ = straight(TIFFGetG(pixel));
                *out++ = straight(TIFFGetB(pixel));
            }
            if (alpha)
                *out++ = uchar(a);
        }
    }

    void readColourAndResolution()
    {
        float resolution = 0;
        uint16_t unit = RESUNIT_INCH;
        TIFFGetFieldDefaulted(m_tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
        if (TIFFGetField(m_tiff, TIFFTAG_XRESOLUTION, &resolution) && resolution > 0) {
            if (unit == RESUNIT_INCH)
                m_dotsPerInch = resolution;
            else if (unit == RESUNIT_CENTIMETER)
                m_dotsPerInch = resolution * 2.54;
        }
        uint32_t length = 0;
        void *profile = nullptr;
        if (TIFFGetField(m_tiff, TIFFTAG_ICCPROFILE, &length, &profile) && profile)
            m_iccProfile = QByteArray(static_cast<const char *>(profile), qsizetype(length));
    }

    const QByteArray m_data;
    TiffSource m_source;
    TIFF *m_tiff = nullptr;
    uint32_t m_bandWidth = 0;
    uint32_t m_bandHeight = 0;
    bool m_premultiplied = false;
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
        for (int x = 0; x < source.width(); ++x) {
            m_column[size_t(x)] = int(qint64(x) * target.width() / source.width());
            ++m_columnCount[size_t(m_column[size_t(x)])];
        }
    }

    void add(const uchar *samples)
    {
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
                const quint64 alpha = sums[alphaAt];
                for (int k = 0; k < alphaAt; ++k)
                    out[k] = alpha == 0 ? 0 : uchar((sums[k] + alpha / 2) / alpha);
                out[alphaAt] = count == 0 ? 0 : uchar((alpha + count / 2) / count);
            } else {
                for (int k = 0; k < c; ++k)
                    out[k] = count == 0 ? 0 : uchar((sums[k] + count / 2) / count);
            }
        }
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

class PngRowWriter
{
public:
    PngRowWriter()
    {
        m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failPng, ignorePngWarning);
        if (m_png)
            m_info = png_create_info_struct(m_png);
    }
    ~PngRowWriter() { png_destroy_write_struct(&m_png, m_info ? &m_info : nullptr); }

    bool isValid() const { return m_info; }
    QByteArray &bytes() { return m_bytes; }
    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

private:
    QByteArray m_bytes;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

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

} // namespace

ReducingReader::ReducingReader() = default;
ReducingReader::~ReducingReader() = default;

bool ReducingReader::readsFormatOf(const QByteArray &start)
{
    return isPng(start) || isTiff(start);
}

std::unique_ptr<ReducingReader> ReducingReader::open(const QByteArray &data)
{
    if (isPng(data)) {
        auto reader = std::make_unique<PngRowReader>(data);
        return reader->readHeader() ? std::move(reader) : nullptr;
    }
    if (isTiff(data)) {
        auto reader = std::make_unique<TiffRowReader>(data);
        return reader->readHeader() ? std::move(reader) : nullptr;
    }
    return nullptr;
}

bool ReducingReader::read(QSize target, const Row &row)
{
    if (target == m_size)
        return readRows(row);
    if (target.isEmpty() || target.width() > m_size.width() || target.height() > m_size.height())
        return false;
    RowReducer reducer(m_size, target, m_channels, row);
    return readRows([&reducer](const uchar *samples) { reducer.add(samples); }) && reducer.finish();
}

QByteArray ReducingReader::png(QSize target, double dotsPerInch)
{
    PngRowWriter writer;
    if (!writer.isValid())
        return {};
    png_structp png = writer.png();
    png_infop info = writer.info();
    try {
        png_set_write_fn(png, &writer.bytes(), appendToBytes, flushNothing);
        // A colour profile libpng finds fault with is left out rather than failing the picture.
        png_set_benign_errors(png, 1);
        png_set_IHDR(png, info, png_uint_32(target.width()), png_uint_32(target.height()), 8,
            pngColourType(m_channels), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
            PNG_FILTER_TYPE_DEFAULT);
        const auto perMetre = png_uint_32(qRound(dotsPerInch * inchesPerMetre));
        png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
        if (!m_iccProfile.isEmpty()) {
            png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE,
                reinterpret_cast<png_const_bytep>(m_iccProfile.constData()),
                png_uint_32(m_iccProfile.size()));
        } else if (m_srgbIntent) {
            png_set_sRGB(png, info, *m_srgbIntent);
        } else if (m_gamma) {
            png_set_gAMA(png, info, *m_gamma);
        }
        png_write_info(png, info);
        const bool complete = read(
            target, [png](const uchar *samples) { png_write_row(png, const_cast<png_bytep>(samples)); });
        if (!complete)
            return {};
        png_write_end(png, info);
    } catch (const PngFailure &) {
        return {};
    }
    return std::move(writer.bytes());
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
    if (!m_iccProfile.isEmpty())
        image.setColorSpace(QColorSpace::fromIccProfile(m_iccProfile));
    return image;
}
