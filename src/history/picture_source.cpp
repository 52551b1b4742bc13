#include "history/picture_source.h"

#include <algorithm>

namespace {

qint64 pixelsOf(const QSize &size)
{
    return qint64(size.width()) * size.height();
}

// The smallest side worth a retry with a smaller target.
constexpr int smallestRetrySide = 256;

} // namespace

std::unique_ptr<PictureSource> PictureSource::fromData(const QByteArray &data)
{
    std::unique_ptr<PictureSource> source(new PictureSource);
    source->m_buffer.setData(data);
    source->rewind();
    return source;
}

std::unique_ptr<PictureSource> PictureSource::fromFile(const QString &path)
{
    std::unique_ptr<PictureSource> source(new PictureSource);
    source->m_path = path;
    source->rewind();
    return source;
}

void PictureSource::rewind()
{
    m_reader.setDevice(nullptr);
    m_reader.setDecideFormatFromContent(true);
    if (m_path.isEmpty()) {
        m_buffer.close();
        m_buffer.open(QIODevice::ReadOnly);
        m_reader.setDevice(&m_buffer);
    } else {
        m_reader.setFileName(m_path);
    }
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

QImage PictureSource::decodeAtMost(int side)
{
    const auto size = pixelSize();
    if (!size || size->isEmpty() || !withinPixelLimit())
        return {};
    const bool scalesWhileDecoding = m_reader.supportsOption(QImageIOHandler::ScaledSize);
    // Decoders without their own scaling build the whole picture first.
    if (!scalesWhileDecoding && pixelsOf(*size) > decodeBudgetPixels)
        return {};
    const auto fitted = [&size](int target) {
        return size->scaled(target, target, Qt::KeepAspectRatio).expandedTo({1, 1});
    };
    int target = std::clamp(side, 1, std::max(size->width(), size->height()));
    while (target > 1 && pixelsOf(fitted(target)) > decodeBudgetPixels)
        target = target * 3 / 4;
    // A scaling decoder may still work at a larger size than the target before its last step:
    // when that is refused, a smaller target takes it to a smaller step.
    for (bool first = true;; first = false) {
        if (!first)
            rewind();
        m_reader.setAutoTransform(true);
        if (fitted(target) != *size)
            m_reader.setScaledSize(fitted(target));
        QImage image = m_reader.read();
        if (!image.isNull() || !scalesWhileDecoding || target <= smallestRetrySide)
            return image;
        target /= 2;
    }
}
