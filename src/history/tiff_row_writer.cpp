#include "history/tiff_row_writer.h"

#include "history/reducing_reader.h"

#include <algorithm>
#include <cstring>
#include <tiffio.h>
#include <vector>

namespace {

// About this many bytes of rows to a strip: large enough for deflate to find its matches,
// small enough that libtiff's strip buffer stays a small part of the whole.
constexpr qint64 stripBytes = 1024 * 1024;

// libtiff writes into growing bytes, and may seek back to patch what it wrote.
struct TiffSink
{
    QByteArray bytes;
    toff_t at = 0;
};

tmsize_t readSink(thandle_t handle, void *out, tmsize_t length)
{
    auto *sink = static_cast<TiffSink *>(handle);
    const toff_t size = toff_t(sink->bytes.size());
    const tmsize_t count = sink->at >= size ? 0 : std::min<tmsize_t>(length, tmsize_t(size - sink->at));
    std::memcpy(out, sink->bytes.constData() + sink->at, size_t(count));
    sink->at += toff_t(count);
    return count;
}

tmsize_t writeSink(thandle_t handle, void *data, tmsize_t length)
{
    auto *sink = static_cast<TiffSink *>(handle);
    const qsizetype end = qsizetype(sink->at) + qsizetype(length);
    if (end > sink->bytes.size()) {
        // Grown by half again each time, so the bytes are copied a bounded number of times.
        if (end > sink->bytes.capacity())
            sink->bytes.reserve(std::max(end, sink->bytes.capacity() + sink->bytes.capacity() / 2));
        sink->bytes.resize(end);
    }
    std::memcpy(sink->bytes.data() + sink->at, data, size_t(length));
    sink->at = toff_t(end);
    return length;
}

toff_t seekSink(thandle_t handle, toff_t offset, int whence)
{
    auto *sink = static_cast<TiffSink *>(handle);
    const toff_t base = whence == SEEK_CUR ? sink->at : whence == SEEK_END ? toff_t(sink->bytes.size()) : 0;
    sink->at = base + offset;
    return sink->at;
}

int closeSink(thandle_t)
{
    return 0;
}

toff_t sizeOfSink(thandle_t handle)
{
    return toff_t(static_cast<TiffSink *>(handle)->bytes.size());
}

int mapNothing(thandle_t, void **, toff_t *)
{
    return 0;
}

void unmapNothing(thandle_t, void *, toff_t) { }

int quietTiff(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

struct CloseTiff
{
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};

bool describe(TIFF *tiff, QSize target, int channels, double dotsPerInch, const QByteArray &iccProfile)
{
    const bool alpha = channels == 2 || channels == 4;
    const qint64 rowBytes = qint64(target.width()) * channels;
    const auto rowsPerStrip = uint32_t(std::clamp<qint64>(stripBytes / rowBytes, 1, target.height()));
    const uint16_t unassociated[] = {EXTRASAMPLE_UNASSALPHA};
    bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(target.width()))
        && TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(target.height()))
        && TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8))
        && TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(channels))
        && TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, channels <= 2 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB)
        && TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG)
        && TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT)
        && TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE)
        && TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL)
        // The fastest level: a client waits for this form while it pastes.
        && TIFFSetField(tiff, TIFFTAG_ZIPQUALITY, 1) && TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip)
        && TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(dotsPerInch))
        && TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(dotsPerInch))
        && TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (ok && alpha)
        ok = TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), unassociated);
    if (ok && !iccProfile.isEmpty())
        ok = TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(iccProfile.size()), iccProfile.constData());
    return ok;
}

void expandGreyAlpha(const uchar *samples, uchar *rgba, int width)
{
    for (int x = 0; x < width; ++x, samples += 2, rgba += 4) {
        rgba[0] = rgba[1] = rgba[2] = samples[0];
        rgba[3] = samples[1];
    }
}

} // namespace

QByteArray tiffFromRows(ReducingReader &reader, QSize target, double dotsPerInch)
{
    TiffSink sink;
    {
        TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetErrorHandlerExtR(options, quietTiff, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options, quietTiff, nullptr);
        const std::unique_ptr<TIFF, CloseTiff> tiff(TIFFClientOpenExt("picture", "w", &sink, readSink,
            writeSink, seekSink, closeSink, sizeOfSink, mapNothing, unmapNothing, options));
        TIFFOpenOptionsFree(options);
        // Grey with alpha goes out as RGBA: readers as common as Qt's take its grey for
        // premultiplied.
        const bool greyAlpha = reader.channels() == 2;
        const int channels = greyAlpha ? 4 : reader.channels();
        if (!tiff || !describe(tiff.get(), target, channels, dotsPerInch, reader.iccProfile()))
            return {};
        // libtiff's predictor works on the row it is given: each goes through a copy of our own.
        std::vector<uchar> line(size_t(target.width()) * size_t(channels));
        uint32_t y = 0;
        bool written = true;
        const bool complete = reader.read(target, [&](const uchar *samples) {
            if (greyAlpha)
                expandGreyAlpha(samples, line.data(), target.width());
            else
                std::memcpy(line.data(), samples, line.size());
            written = written && TIFFWriteScanline(tiff.get(), line.data(), y++, 0) == 1;
        });
        if (!complete || !written || !TIFFWriteDirectory(tiff.get()))
            return {};
    }
    sink.bytes.squeeze();
    return std::move(sink.bytes);
}
