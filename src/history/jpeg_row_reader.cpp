#include "history/jpeg_row_reader.h"

#include <QList>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <vector>

namespace {

constexpr int exifMarker = JPEG_APP0 + 1;
constexpr int iccMarker = JPEG_APP0 + 2;
constexpr int orientationTag = 0x0112;
// A progressive picture keeps all its coefficients, three bytes a pixel when its colour is
// stored at half size: up to about 55 megapixels.
constexpr long coefficientBudgetBytes = 160L * 1024 * 1024;

// libjpeg reports a failure by calling its error function, which must not return: it throws,
// and the reader that owns the structures frees them as the exception passes.
struct JpegFailure
{
};

[[noreturn]] void failJpeg(j_common_ptr)
{
    throw JpegFailure();
}

void ignoreJpegMessage(j_common_ptr, int) { }

class JpegRowReader : public ReducingReader
{
public:
    explicit JpegRowReader(const QByteArray &data)
        : m_data(data)
    {
        m_jpeg.err = jpeg_std_error(&m_errors);
        m_errors.error_exit = failJpeg;
        m_errors.emit_message = ignoreJpegMessage;
        jpeg_create_decompress(&m_jpeg);
        m_created = true;
    }
    ~JpegRowReader() override
    {
        if (m_created)
            jpeg_destroy_decompress(&m_jpeg);
    }

    bool readHeader()
    {
        try {
            // Past the budget a progressive picture fails rather than grow without bound.
            m_jpeg.mem->max_memory_to_use = coefficientBudgetBytes;
            jpeg_mem_src(&m_jpeg, reinterpret_cast<const unsigned char *>(m_data.constData()),
                static_cast<unsigned long>(m_data.size()));
            // Only the first EXIF segment and one colour profile are kept, however many segments
            // a picture carries.
            m_jpeg.client_data = this;
            m_exif.clear();
            m_iccChunks.clear();
            jpeg_set_marker_processor(&m_jpeg, exifMarker, takeSegment);
            jpeg_set_marker_processor(&m_jpeg, iccMarker, takeSegment);
            if (jpeg_read_header(&m_jpeg, TRUE) != JPEG_HEADER_OK)
                return false;
            const J_COLOR_SPACE stored = m_jpeg.jpeg_color_space;
            m_cmyk = stored == JCS_CMYK || stored == JCS_YCCK;
            m_jpeg.out_color_space = stored == JCS_GRAYSCALE ? JCS_GRAYSCALE : m_cmyk ? JCS_CMYK : JCS_RGB;
            m_channels = stored == JCS_GRAYSCALE ? 1 : 3;
            m_size = QSize(int(m_jpeg.image_width), int(m_jpeg.image_height));
            readMarkers();
        } catch (const JpegFailure &) {
            return false;
        }
        return !m_size.isEmpty();
    }

protected:
    // A picture of many scans keeps every coefficient until its last scan is read.
    qint64 heldWhileReading() const override
    {
        try {
            if (!jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&m_jpeg)))
                return 0;
        } catch (const JpegFailure &) {
            return 0;
        }
        qint64 bytes = 0;
        for (int c = 0; c < m_jpeg.num_components; ++c) {
            const jpeg_component_info &component = m_jpeg.comp_info[c];
            bytes += qint64(component.width_in_blocks) * component.height_in_blocks * DCTSIZE2
                * qint64(sizeof(JCOEF));
        }
        return bytes;
    }

    bool restart() override
    {
        jpeg_abort_decompress(&m_jpeg);
        return readHeader();
    }

    void scaleToAtLeast(QSize stored) override
    {
        // libjpeg scales by eighths; the smallest scale that still covers the target.
        int eighths = 1;
        while (eighths < 8
            && (qint64(m_size.width()) * eighths < qint64(stored.width()) * 8
                || qint64(m_size.height()) * eighths < qint64(stored.height()) * 8))
            ++eighths;
        m_jpeg.scale_num = unsigned(eighths);
        m_jpeg.scale_denom = 8;
        try {
            jpeg_calc_output_dimensions(&m_jpeg);
        } catch (const JpegFailure &) {
            return;
        }
        m_size = QSize(int(m_jpeg.output_width), int(m_jpeg.output_height));
    }

    bool readRows(const Row &row) override
    {
        try {
            jpeg_start_decompress(&m_jpeg);
            if (int(m_jpeg.output_width) != m_size.width() || int(m_jpeg.output_height) != m_size.height()
                || m_jpeg.output_components != (m_cmyk ? 4 : m_channels))
                return false;
            std::vector<JSAMPLE> decoded(size_t(m_jpeg.output_width) * size_t(m_jpeg.output_components));
            std::vector<uchar> rgb(m_cmyk ? size_t(m_size.width()) * 3 : 0);
            while (m_jpeg.output_scanline < m_jpeg.output_height) {
                JSAMPROW rows[] = {decoded.data()};
                if (jpeg_read_scanlines(&m_jpeg, rows, 1) != 1)
                    return false;
                if (m_cmyk) {
                    fromInvertedCmyk(decoded.data(), rgb.data());
                    row(rgb.data());
                } else {
                    row(decoded.data());
                }
            }
            jpeg_finish_decompress(&m_jpeg);
        } catch (const JpegFailure &) {
            return false;
        }
        return true;
    }

private:
    void readMarkers()
    {
        // JFIF density: 1 in dots per inch, 2 per centimetre.
        if (m_jpeg.saw_JFIF_marker && m_jpeg.X_density > 0) {
            if (m_jpeg.density_unit == 1)
                m_dotsPerInch = m_jpeg.X_density;
            else if (m_jpeg.density_unit == 2)
                m_dotsPerInch = m_jpeg.X_density * 2.54;
        }
        m_orientation = exifOrientation(m_exif);
        m_iccProfile = joinedProfile();
    }

    // A profile too long for one segment is cut into numbered chunks, each naming the count.
    QByteArray joinedProfile() const
    {
        if (m_iccChunks.isEmpty())
            return {};
        const int count = m_iccChunks.first().count;
        QByteArray profile;
        for (int sequence = 1; sequence <= count; ++sequence) {
            const auto chunk = std::find_if(m_iccChunks.cbegin(), m_iccChunks.cend(),
                [sequence](const IccChunk &c) { return c.sequence == sequence; });
            if (chunk == m_iccChunks.cend() || chunk->count != count)
                return {};
            profile += chunk->bytes;
        }
        return profile;
    }

    // Reads an APP1 or APP2 segment as libjpeg meets it, keeping only what is used: the first
    // EXIF segment, and each numbered chunk of a colour profile once. The rest is skipped
    // unread, so a picture of thousands of segments costs no more than one.
    static boolean takeSegment(j_decompress_ptr jpeg)
    {
        auto *self = static_cast<JpegRowReader *>(jpeg->client_data);
        uchar lengthBytes[2];
        readSource(jpeg, lengthBytes, 2);
        qint64 left = ((lengthBytes[0] << 8) | lengthBytes[1]) - 2;
        if (left <= 0)
            return TRUE;
        const bool exif = jpeg->unread_marker == exifMarker;
        const QByteArray signature = exif ? QByteArray("Exif\0\0", 6) : QByteArray("ICC_PROFILE\0", 12);
        // The signature, and for a profile chunk its number and the count.
        const qint64 headBytes = std::min<qint64>(left, signature.size() + (exif ? 0 : 2));
        QByteArray head(headBytes, Qt::Uninitialized);
        readSource(jpeg, reinterpret_cast<uchar *>(head.data()), headBytes);
        left -= headBytes;
        const bool wanted = head.startsWith(signature)
            && (exif ? self->m_exif.isEmpty() : head.size() == 14 && self->wantsChunk(head));
        if (!wanted) {
            if (left > 0)
                jpeg->src->skip_input_data(jpeg, long(left));
            return TRUE;
        }
        QByteArray segment = head;
        segment.resize(headBytes + left);
        readSource(jpeg, reinterpret_cast<uchar *>(segment.data()) + headBytes, left);
        if (exif)
            self->m_exif = segment;
        else
            self->m_iccChunks.append({uchar(head.at(12)), uchar(head.at(13)), segment.mid(14)});
        return TRUE;
    }

    bool wantsChunk(const QByteArray &head) const
    {
        const int sequence = uchar(head.at(12));
        return sequence >= 1 && sequence <= uchar(head.at(13))
            && std::none_of(m_iccChunks.cbegin(), m_iccChunks.cend(),
                [sequence](const IccChunk &c) { return c.sequence == sequence; });
    }

    // Bytes from libjpeg's source; past the end it hands an end marker, as it does for the
    // decoder itself.
    static void readSource(j_decompress_ptr jpeg, uchar *out, qint64 count)
    {
        jpeg_source_mgr *source = jpeg->src;
        while (count > 0) {
            if (source->bytes_in_buffer == 0 && !source->fill_input_buffer(jpeg))
                throw JpegFailure();
            const size_t taken = std::min(size_t(count), source->bytes_in_buffer);
            std::memcpy(out, source->next_input_byte, taken);
            source->next_input_byte += taken;
            source->bytes_in_buffer -= taken;
            out += taken;
            count -= qint64(taken);
        }
    }

    // Photoshop writes CMYK inverted, as almost every CMYK JPEG is.
    void fromInvertedCmyk(const JSAMPLE *cmyk, uchar *rgb) const
    {
        for (int x = 0; x < m_size.width(); ++x, cmyk += 4) {
            const unsigned k = cmyk[3];
            *rgb++ = uchar(cmyk[0] * k / 255);
            *rgb++ = uchar(cmyk[1] * k / 255);
            *rgb++ = uchar(cmyk[2] * k / 255);
        }
    }

    struct IccChunk
    {
        int sequence = 0;
        int count = 0;
        QByteArray bytes;
    };

    const QByteArray m_data;
    QByteArray m_exif;
    // At most 255, one for each number a chunk can carry.
    QList<IccChunk> m_iccChunks;
    jpeg_decompress_struct m_jpeg {};
    jpeg_error_mgr m_errors {};
    bool m_created = false;
    bool m_cmyk = false;
};

} // namespace

bool isJpeg(const QByteArray &start)
{
    return start.startsWith("\xff\xd8\xff");
}

std::unique_ptr<ReducingReader> openJpeg(const QByteArray &data)
{
    auto reader = std::make_unique<JpegRowReader>(data);
    return reader->readHeader() ? std::move(reader) : nullptr;
}

int exifOrientation(const QByteArray &app1)
{
    constexpr qsizetype tiffStart = 6;
    if (!app1.startsWith(QByteArray("Exif\0\0", 6)) || app1.size() < tiffStart + 8)
        return 1;
    const char *tiff = app1.constData() + tiffStart;
    const qsizetype size = app1.size() - tiffStart;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return 1;
    const auto u16 = [tiff, little](qsizetype at) {
        return little ? qFromLittleEndian<quint16>(tiff + at) : qFromBigEndian<quint16>(tiff + at);
    };
    const auto u32 = [tiff, little](qsizetype at) {
        return little ? qFromLittleEndian<quint32>(tiff + at) : qFromBigEndian<quint32>(tiff + at);
    };
    const quint32 directory = u32(4);
    if (directory > quint32(size - 2))
        return 1;
    const int entries = u16(directory);
    for (int i = 0; i < entries; ++i) {
        const qsizetype entry = qsizetype(directory) + 2 + qsizetype(i) * 12;
        if (entry + 12 > size)
            return 1;
        if (u16(entry) == orientationTag) {
            const int value = u16(entry + 8);
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}
