/*
 * Reads an encoded picture's size from its header and decodes only once that size has passed the
 * checks. Both factories set up one QImageReader, over a memory buffer or a file, which the
 * queries and decode then share.
 */
#include "canvas/model/picture_source.h"

#include <algorithm>

std::unique_ptr<PictureSource> PictureSource::fromData(const QByteArray &data)
{
    std::unique_ptr<PictureSource> source(new PictureSource);
    // The reader only points at its device, so the buffer is a member that lives as long as it.
    // setData has no effect on an open buffer and so comes first.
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

std::optional<QSize> PictureSource::pixelSize()
{
    if (!m_reader.canRead())
        return std::nullopt;
    const QSize size = m_reader.size();
    return size.isValid() ? std::optional(size) : std::nullopt;
}

bool PictureSource::hasOrientation()
{
    return m_reader.canRead() && m_reader.transformation() != QImageIOHandler::TransformationNone;
}

bool PictureSource::withinPixelLimit()
{
    return withinPixelLimit(m_reader);
}

bool PictureSource::withinPixelLimit(QImageReader &reader)
{
    const QSize size = reader.canRead() ? reader.size() : QSize();
    // An unknown size passes; the 64-bit product keeps 50000 x 50000 from overflowing int.
    return !size.isValid() || qint64(size.width()) * size.height() <= pixelLimit;
}

QImage PictureSource::decode(int maxPixelSize)
{
    const auto size = pixelSize();
    if (!size || size->isEmpty() || !withinPixelLimit())
        return {};
    const int limit = std::clamp(maxPixelSize, 1, maxDecodedSide);
    if (std::max(size->width(), size->height()) > limit) {
        // Decoders without their own scaling would build the whole picture first.
        const qint64 fullDecodeLimit = qint64(maxDecodedSide) * maxDecodedSide;
        if (!m_reader.supportsOption(QImageIOHandler::ScaledSize)
            && qint64(size->width()) * size->height() > fullDecodeLimit)
            return {};
        // At a limit of 900, 4000 x 3000 becomes 900 x 675; 10000 x 2 would get height 0 without
        // the floor of 1.
        m_reader.setScaledSize(size->scaled(limit, limit, Qt::KeepAspectRatio).expandedTo({1, 1}));
    }
    m_reader.setAutoTransform(true);
    return m_reader.read();
}
