/*
 * Opens a picture from memory or a file and decodes it no larger than asked. Each decode checks
 * the header's size first, then tries the reducing reader, and falls back to QImageReader with a
 * target shrunk to the pixel budget. Both factories set the reader to judge the format by content,
 * which the raster check relies on.
 */
#include "history/picture_source.h"

#include "history/reducing_reader.h"

#include <QFile>
#include <algorithm>

namespace {

qint64 pixelsOf(const QSize &size)
{
    // Widened before multiplying, as two int sides can overflow: 70000 x 70000 is 4.9 billion.
    return qint64(size.width()) * size.height();
}

} // namespace

std::unique_ptr<PictureSource> PictureSource::fromData(const QByteArray &data)
{
    std::unique_ptr<PictureSource> source(new PictureSource);
    // The bytes go in before open(), because QBuffer ignores setData() while it is open.
    source->m_buffer.setData(data);
    source->m_buffer.open(QIODevice::ReadOnly);
    source->m_reader.setDevice(&source->m_buffer);
    source->m_reader.setDecideFormatFromContent(true);
    return source;
}

std::unique_ptr<PictureSource> PictureSource::fromFile(const QString &path)
{
    std::unique_ptr<PictureSource> source(new PictureSource);
    source->m_reader.setDecideFormatFromContent(true);
    source->m_reader.setFileName(path);
    return source;
}

bool PictureSource::isRaster()
{
    if (!m_reader.canRead())
        return false;
    const QByteArray format = m_reader.format();
    return format != "svg" && format != "svgz";
}

std::optional<QSize> PictureSource::pixelSize()
{
    if (!isRaster())
        return std::nullopt;
    const QSize size = m_reader.size();
    return size.isValid() ? std::optional(size) : std::nullopt;
}

bool PictureSource::hasOrientation()
{
    return isRaster() && m_reader.transformation() != QImageIOHandler::TransformationNone;
}

bool PictureSource::withinPixelLimit()
{
    return withinPixelLimit(m_reader);
}

bool PictureSource::withinPixelLimit(QImageReader &reader)
{
    const QSize size = reader.canRead() ? reader.size() : QSize();
    return !size.isValid() || pixelsOf(size) <= pixelLimit;
}

QSize PictureSource::fittedSize(QSize size, int side)
{
    // The longer side must be at least 1, or clamp's bounds cross. A 4000 x 3000 picture at side
    // 1000 gives 1000 x 750; 10000 x 2 at side 100 would come out with height 0, which expandedTo
    // lifts to 1.
    const int target = std::clamp(side, 1, std::max(size.width(), size.height()));
    return size.scaled(target, target, Qt::KeepAspectRatio).expandedTo({1, 1});
}

QImage PictureSource::decodeAtMost(int side)
{
    const auto size = pixelSize();
    if (!size || size->isEmpty() || !withinPixelLimit())
        return {};
    // A filled optional ends the decode even if its image is null; only nullopt goes on to Qt's
    // reader.
    if (std::optional<QImage> reduced = readReduced(side))
        return *reduced;
    const auto fitted = [&size](int target) { return fittedSize(*size, target); };
    int target = std::clamp(side, 1, std::max(size->width(), size->height()));
    // For 10000 x 10000 and side 8000 the target drops to 6000 (36 million pixels, still over 33.5
    // million), then to 4500, which fits.
    while (target > 1 && pixelsOf(fitted(target)) > decodeBudgetPixels)
        target = target * 3 / 4;
    const bool scalesWhileDecoding = m_reader.supportsOption(QImageIOHandler::ScaledSize);
    // Decoders without their own scaling build the whole picture first.
    if (!scalesWhileDecoding && pixelsOf(*size) > decodeBudgetPixels)
        return {};
    m_reader.setAutoTransform(true);
    if (fitted(target) != *size)
        m_reader.setScaledSize(fitted(target));
    return m_reader.read();
}

std::optional<QImage> PictureSource::readReduced(int side)
{
    QByteArray data = m_buffer.data();
    if (data.isEmpty()) {
        QFile file(m_reader.fileName());
        if (!file.open(QIODevice::ReadOnly) || file.size() > PngNormalizer::maxFileBytes
            || !ReducingReader::readsFormatOf(file.peek(8)))
            return std::nullopt;
        data = file.readAll();
    }
    const auto reader = ReducingReader::open(data);
    if (!reader)
        return std::nullopt;
    return reader->image(fittedSize(reader->size(), side));
}
