/*
 * Decodes TIFF bytes held in memory into top-down rows of 8-bit grey or RGB samples, with straight
 * alpha last where the picture has it. The constructor opens a libtiff handle over the bytes
 * through the callbacks, and readHeader must then settle size, channels, alpha handling and band
 * before rows can be read. readRows follows one of two paths: whole strips or tiles through
 * libtiff's RGBA interface and unpack, or single scanlines converted here when a strip exceeds the
 * budget. Both hand over rows in one reused buffer, so a row's contents last only for its
 * callback.
 */
#include "history/tiff_row_reader.h"

#include <QtGlobal>
#include <algorithm>
#include <climits>
#include <cstring>
#include <tiffio.h>
#include <vector>

namespace {

// libtiff reads the bytes in place, through a mapping of them.
struct TiffSource
{
    const QByteArray *data = nullptr;
    toff_t at = 0;
};

// A read at or past the end gives 0, and a short remainder gives a short count: 10 bytes, position
// 8 and length 4 yield 2.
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
    // The first test keeps the sum from wrapping: base is at most size, and a negative offset
    // arrives as a huge unsigned number and is refused. Seeking exactly to the end is allowed.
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
    // The const cast is acceptable because the handle is opened with "r", so libtiff does not
    // write through the mapping.
    const QByteArray &data = *static_cast<TiffSource *>(handle)->data;
    *base = const_cast<char *>(data.constData());
    *size = toff_t(data.size());
    return 1;
}

void unmapTiff(thandle_t, void *, toff_t) { }

int quietTiff(TIFF *, void *, const char *, const char *, va_list)
{
    // A nonzero return marks the message as handled, so libtiff's global handler does not print
    // it.
    return 1;
}

class TiffRowReader : public ReducingReader
{
public:
    explicit TiffRowReader(const QByteArray &data)
        : m_data(data)
    {
        // The handle keeps the address of m_source, which points at m_data, so the reader must
        // stay at one place in memory; openTiff holds it by unique_ptr.
        m_source.data = &m_data;
        TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetErrorHandlerExtR(options, quietTiff, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options, quietTiff, nullptr);
        // Caps each single allocation inside libtiff, so a size claimed by a damaged header cannot
        // ask for more than the band budget at once.
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(bandBudgetBytes));
        m_tiff = TIFFClientOpenExt("picture", "r", &m_source, readTiff, writeNoTiff, seekTiff, closeTiff,
            sizeOfTiff, mapTiff, unmapTiff, options);
        TIFFOpenOptionsFree(options);
    }
    ~TiffRowReader() override
    {
        // Null when libtiff could not open the bytes. Closing in the body, before the members are
        // destroyed, keeps m_source and m_data alive for the callbacks.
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
        // Begun only to learn how libtiff interprets the alpha and the photometric, and ended
        // before any pixel is read.
        TIFFRGBAImage image {};
        if (!TIFFRGBAImageBegin(&image, m_tiff, 0, message))
            return false;
        const bool alpha = image.alpha != 0;
        const bool grey
            = image.photometric == PHOTOMETRIC_MINISBLACK || image.photometric == PHOTOMETRIC_MINISWHITE;
        // libtiff premultiplies colour by a separate alpha, but not grey.
        m_premultiplied = image.alpha == EXTRASAMPLE_ASSOCALPHA || (alpha && !grey);
        m_associatedAlpha = image.alpha == EXTRASAMPLE_ASSOCALPHA;
        TIFFRGBAImageEnd(&image);
        m_size = QSize(int(width), int(height));
        // Grey gives 1 or 2 channels, everything else, palettes included, 3 or 4. This must come
        // before findBand, because readsScanlines compares it with the file's sample count.
        m_channels = (grey ? 1 : 3) + (alpha ? 1 : 0);
        readColourAndResolution();
        return !m_size.isEmpty() && findBand();
    }

protected:
    bool readRows(const Row &row) override
    {
        if (m_byScanline)
            return readScanlines(row);
        const bool tiled = TIFFIsTiled(m_tiff);
        const uint32_t bandWidth = m_bandWidth;
        const uint32_t bandHeight = m_bandHeight;
        const qint64 width = m_size.width();
        // libtiff hands each strip or tile with its first row at the bottom.
        std::vector<uint32_t> band(size_t(width) * bandHeight);
        std::vector<uint32_t> tile(tiled ? size_t(bandWidth) * bandHeight : 0);
        std::vector<uchar> samples(size_t(width) * size_t(m_channels));
        for (uint32_t top = 0; top < uint32_t(m_size.height()); top += bandHeight) {
            // The last band may be short: height 10 in bands of 4 starts at 0, 4 and 8, with 2
            // rows left at 8.
            const uint32_t rows = std::min(bandHeight, uint32_t(m_size.height()) - top);
            if (!tiled && !TIFFReadRGBAStrip(m_tiff, top, band.data()))
                return false;
            for (uint32_t left = 0; tiled && left < uint32_t(width); left += bandWidth) {
                if (!TIFFReadRGBATile(m_tiff, left, top, tile.data()))
                    return false;
                const uint32_t columns = std::min(bandWidth, uint32_t(width) - left);
                for (uint32_t y = 0; y < rows; ++y) {
                    // A tile buffer is full size even at the picture's edges, so row y sits at
                    // bandHeight - 1 - y also in a short band. The copy turns it upright and drops
                    // columns past the right edge.
                    std::memcpy(band.data() + size_t(y) * width + left,
                        tile.data() + size_t(bandHeight - 1 - y) * bandWidth, columns * sizeof(uint32_t));
                }
            }
            for (uint32_t y = 0; y < rows; ++y) {
                // Tiled bands are upright by now; a strip is still bottom-up over its actual rows,
                // so with 2 rows left the first is at index 1.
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
            // Without the tag libtiff answers with the largest 32-bit number, meaning a single
            // strip; the height bounds it.
            TIFFGetFieldDefaulted(m_tiff, TIFFTAG_ROWSPERSTRIP, &m_bandHeight);
            m_bandHeight = std::min(m_bandHeight, uint32_t(m_size.height()));
        }
        // Four bytes a pixel: a picture 1000 wide in 256 by 256 tiles needs (1000 + 256) * 256 * 4
        // = 1,286,144 bytes. For strips the band width is the picture width, which therefore
        // counts twice.
        const qint64 bandPixels = (qint64(m_size.width()) + m_bandWidth) * qint64(m_bandHeight);
        if (m_bandWidth > 0 && m_bandHeight > 0 && bandPixels * 4 <= bandBudgetBytes)
            return true;
        // Tiles have no scanline path, so a tiled picture over the budget makes readHeader fail.
        m_byScanline = !TIFFIsTiled(m_tiff) && readsScanlines();
        return m_byScanline;
    }

    // Strips too big to decode whole are read a row at a time, where the samples are plain
    // 8- or 16-bit grey or RGB, each pixel's samples together.
    bool readsScanlines() const
    {
        uint16_t depth = 0;
        uint16_t samples = 0;
        uint16_t planar = PLANARCONFIG_CONTIG;
        uint16_t photometric = 0;
        TIFFGetFieldDefaulted(m_tiff, TIFFTAG_BITSPERSAMPLE, &depth);
        TIFFGetFieldDefaulted(m_tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetFieldDefaulted(m_tiff, TIFFTAG_PLANARCONFIG, &planar);
        if (!TIFFGetField(m_tiff, TIFFTAG_PHOTOMETRIC, &photometric))
            return false;
        const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
        // The exact size match keeps readScanlines within its line buffer: 100 pixels of 16-bit
        // RGBA must make 100 * 4 * 2 = 800 bytes.
        return (depth == 8 || depth == 16) && planar == PLANARCONFIG_CONTIG
            && (grey || photometric == PHOTOMETRIC_RGB) && samples == m_channels
            && qint64(TIFFScanlineSize64(m_tiff)) == qint64(m_size.width()) * samples * (depth / 8);
    }

    // Scanlines bypass libtiff's RGBA conversion, so narrowing to 8 bits, inverting white-is-zero
    // grey and undoing associated alpha happen here, in that order.
    bool readScanlines(const Row &row)
    {
        uint16_t depth = 8;
        uint16_t photometric = 0;
        TIFFGetFieldDefaulted(m_tiff, TIFFTAG_BITSPERSAMPLE, &depth);
        TIFFGetField(m_tiff, TIFFTAG_PHOTOMETRIC, &photometric);
        const bool inverted = photometric == PHOTOMETRIC_MINISWHITE;
        const size_t count = size_t(m_size.width()) * size_t(m_channels);
        std::vector<uchar> line(size_t(TIFFScanlineSize64(m_tiff)));
        std::vector<uchar> samples(count);
        const bool alpha = m_channels == 2 || m_channels == 4;
        for (uint32_t y = 0; y < uint32_t(m_size.height()); ++y) {
            // Rows are asked for in ascending order, since libtiff decodes a compressed strip
            // sequentially.
            if (TIFFReadScanline(m_tiff, line.data(), y, 0) != 1)
                return false;
            for (size_t i = 0; i < count; ++i) {
                // libtiff hands 16-bit samples in this machine's order.
                uint16_t wide = 0;
                if (depth == 16)
                    std::memcpy(&wide, line.data() + i * 2, 2);
                // Scales 0 to 65535 onto 0 to 255, rounding to nearest: 32768 gives (8355840 +
                // 32767) / 65535 = 128.
                const uchar value = depth == 16 ? uchar((uint32_t(wide) * 255 + 32767) / 65535) : line[i];
                const bool alphaSample = alpha && i % size_t(m_channels) == size_t(m_channels - 1);
                samples[i] = inverted && !alphaSample ? uchar(255 - value) : value;
            }
            if (m_associatedAlpha)
                unpremultiply(samples.data());
            row(samples.data());
        }
        return true;
    }

    // Divides colour by alpha with rounding: 64 at alpha 128 becomes (16320 + 64) / 128 = 128.
    // Alpha 0 gives 0 instead of a division by zero, and colour above its alpha is capped at 255.
    void unpremultiply(uchar *samples) const
    {
        const int c = m_channels;
        for (int x = 0; x < m_size.width(); ++x, samples += c) {
            const uint32_t a = samples[c - 1];
            for (int k = 0; k < c - 1; ++k)
                samples[k] = uchar(a == 0 ? 0 : std::min<uint32_t>(255, (samples[k] * 255 + a / 2) / a));
        }
    }

    // libtiff's packed pixels as this reader's samples.
    void unpack(const uint32_t *pixels, uchar *out) const
    {
        const bool alpha = m_channels == 2 || m_channels == 4;
        const bool grey = m_channels <= 2;
        for (int x = 0; x < m_size.width(); ++x) {
            const uint32_t pixel = pixels[x];
            const uint32_t a = TIFFGetA(pixel);
            // The same division as in unpremultiply, passed over for opaque pixels, where it would
            // change nothing.
            const auto straight = [premultiplied = m_premultiplied, a](uint32_t value) {
                return uchar(!premultiplied || a == 255 ? value
                        : a == 0                        ? 0
                                                        : std::min<uint32_t>(255, (value * 255 + a / 2) / a));
            };
            // For grey, libtiff puts the same value in red, green and blue, so red is enough.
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
        // Dots per centimetre are converted, so 100 becomes 254 per inch. With another unit, or no
        // positive value, the resolution keeps its earlier value.
        if (TIFFGetField(m_tiff, TIFFTAG_XRESOLUTION, &resolution) && resolution > 0) {
            if (unit == RESUNIT_INCH)
                m_dotsPerInch = resolution;
            else if (unit == RESUNIT_CENTIMETER)
                m_dotsPerInch = resolution * 2.54;
        }
        uint32_t length = 0;
        void *profile = nullptr;
        // The profile's memory belongs to the handle, so it is copied to outlast it.
        if (TIFFGetField(m_tiff, TIFFTAG_ICCPROFILE, &length, &profile) && profile)
            m_iccProfile = QByteArray(static_cast<const char *>(profile), qsizetype(length));
    }

    const QByteArray m_data;
    TiffSource m_source;
    TIFF *m_tiff = nullptr;
    uint32_t m_bandWidth = 0;
    uint32_t m_bandHeight = 0;
    // Two flags because the paths differ: this one describes the RGBA interface's output, which
    // may be multiplied even if the file is not, while m_associatedAlpha describes the stored
    // samples that readScanlines sees.
    bool m_premultiplied = false;
    bool m_associatedAlpha = false;
    bool m_byScanline = false;
};

} // namespace

bool isTiff(const QByteArray &start)
{
    // The explicit length 4 keeps the zero byte in the comparison. Fewer than four bytes do not
    // match.
    return start.startsWith(QByteArray("II*\0", 4)) || start.startsWith(QByteArray("MM\0*", 4));
}

std::unique_ptr<ReducingReader> openTiff(const QByteArray &data)
{
    auto reader = std::make_unique<TiffRowReader>(data);
    return reader->readHeader() ? std::move(reader) : nullptr;
}
