#include "app/png_normalizer.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <mutex>

namespace {

// Every picture the normaliser accepts must be decodable: the largest accepted picture at
// four bytes per pixel, in megabytes as the reader counts them.
void allowLargestAcceptedPicture()
{
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr qint64 bytes = PngNormalizer::maxPixels * 4;
        const auto megabytes = static_cast<int>((bytes + (1 << 20) - 1) >> 20);
        if (QImageReader::allocationLimit() < megabytes)
            QImageReader::setAllocationLimit(megabytes);
    });
}

QByteArray encodePNG(const QImage &image)
{
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return png;
}

bool isVectorFormat(const QByteArray &format)
{
    return format == "svg" || format == "svgz";
}

// Vector pictures have no pixel size: they are drawn at twice their size in points,
// the longer side capped.
QByteArray drawnPNGData(const QByteArray &data)
{
    QSvgRenderer renderer(data);
    if (!renderer.isValid())
        return {};
    const QSizeF points = renderer.defaultSize();
    const double w = points.width();
    const double h = points.height();
    if (!(w > 0) || !(h > 0))
        return {};
    const double scale = std::min(2.0, PngNormalizer::maxSide / std::max(w, h));
    const int pixelWidth = static_cast<int>(w * scale);
    const int pixelHeight = static_cast<int>(h * scale);
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return {};
    QImage image(pixelWidth, pixelHeight, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, pixelWidth, pixelHeight));
    painter.end();
    return encodePNG(image);
}

} // namespace

QByteArray normalizedPNGData(const QByteArray &data)
{
    allowLargestAcceptedPicture();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.canRead() && !isVectorFormat(reader.format()) ? reader.size() : QSize();
    if (!size.isValid() || size.isEmpty())
        return drawnPNGData(data);

    if (qint64(size.width()) * size.height() > PngNormalizer::maxPixels)
        return {};
    // The decoder produces the reduced picture in one pass; orientation is applied afterwards,
    // and capping the longer side is the same in either orientation.
    if (std::max(size.width(), size.height()) > PngNormalizer::maxSide)
        reader.setScaledSize(
            size.scaled(PngNormalizer::maxSide, PngNormalizer::maxSide, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull())
        return drawnPNGData(data);
    return encodePNG(image);
}
