#include "history/png_normalizer.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>
#include <cmath>
#include <memory>
#include <mutex>
#include <poppler-qt6.h>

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

constexpr double inchesPerMetre = 1 / 0.0254;

void setResolution(QImage &image, double dotsPerInch)
{
    const int perMetre = qRound(dotsPerInch * inchesPerMetre);
    image.setDotsPerMeterX(perMetre);
    image.setDotsPerMeterY(perMetre);
}

// What Qt gives a picture that records no resolution of its own.
bool hasDefaultResolution(const QImage &image)
{
    const QImage fresh(1, 1, QImage::Format_Mono);
    return image.dotsPerMeterX() == fresh.dotsPerMeterX() && image.dotsPerMeterY() == fresh.dotsPerMeterY();
}

bool isVectorFormat(const QByteArray &format)
{
    return format == "svg" || format == "svgz";
}

// Vector pictures have no pixel size: they are drawn at twice their size in points, the
// longer side capped. The scale is 0 for a size that cannot be drawn.
double drawingScale(const QSizeF &points)
{
    const double w = points.width();
    const double h = points.height();
    if (!(w > 0) || !(h > 0))
        return 0;
    const double scale = std::min(2.0, PngNormalizer::maxSide / std::max(w, h));
    return int(w * scale) > 0 && int(h * scale) > 0 ? scale : 0;
}

QByteArray drawnSVGData(const QByteArray &data)
{
    QSvgRenderer renderer(data);
    if (!renderer.isValid())
        return {};
    const QSizeF points = renderer.defaultSize();
    const double scale = drawingScale(points);
    if (scale == 0)
        return {};
    const int pixelWidth = static_cast<int>(points.width() * scale);
    const int pixelHeight = static_cast<int>(points.height() * scale);
    QImage image(pixelWidth, pixelHeight, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // Recorded so that the drawing keeps its own size in points.
    setResolution(image, 72 * scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, pixelWidth, pixelHeight));
    painter.end();
    return encodePNG(image);
}

// A PDF on the clipboard is its first page, drawn like any vector picture.
QByteArray drawnPDFData(const QByteArray &data)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(data);
    if (!document || document->isLocked() || document->numPages() < 1)
        return {};
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    if (!page)
        return {};
    const double scale = drawingScale(page->pageSizeF());
    if (scale == 0)
        return {};
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    QImage image = page->renderToImage(72 * scale, 72 * scale);
    if (image.isNull())
        return {};
    setResolution(image, 72 * scale);
    return encodePNG(image);
}

QByteArray drawnPNGData(const QByteArray &data)
{
    return data.startsWith("%PDF-") ? drawnPDFData(data) : drawnSVGData(data);
}

QByteArray encoded(const QImage &image, const char *format)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, format) ? bytes : QByteArray();
}

} // namespace

QByteArray encodePNG(const QImage &image)
{
    return encoded(image, "PNG");
}

QByteArray tiffData(const QByteArray &png)
{
    return encoded(QImage::fromData(png), "TIFF");
}

// Dots per inch recorded in a PNG (pHYs in metres) or JPEG (JFIF density) header.
std::optional<QPointF> recordedResolution(const QByteArray &data)
{
    const auto u32 = [&data](qsizetype at) { return qFromBigEndian<quint32>(data.constData() + at); };
    const auto u16 = [&data](qsizetype at) { return qFromBigEndian<quint16>(data.constData() + at); };
    if (data.startsWith("\x89PNG\r\n\x1a\n")) {
        for (qsizetype at = 8; at + 8 <= data.size();) {
            const quint32 length = u32(at);
            const QByteArray type = data.mid(at + 4, 4);
            if (type == "IDAT" || length > quint32(data.size()))
                break;
            if (type == "pHYs" && length >= 9 && at + 17 <= data.size()) {
                if (quint8(data.at(at + 16)) != 1)
                    return std::nullopt;
                return QPointF(u32(at + 8) * 0.0254, u32(at + 12) * 0.0254);
            }
            at += 12 + qsizetype(length);
        }
        return std::nullopt;
    }
    if (data.size() >= 18 && data.startsWith("\xff\xd8\xff\xe0") && data.mid(6, 5) == QByteArray("JFIF", 5)) {
        const int units = quint8(data.at(13));
        const double perInch = units == 1 ? 1 : units == 2 ? 2.54 : 0;
        if (perInch > 0)
            return QPointF(u16(14) * perInch, u16(16) * perInch);
    }
    return std::nullopt;
}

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
    QImage image = reader.read();
    if (image.isNull())
        return drawnPNGData(data);
    // Qt records 96 dpi for pictures that record none, which would shrink them to three
    // quarters of their size in points; a picture without a resolution has a point per pixel.
    if (!recordedResolution(data) && hasDefaultResolution(image))
        setResolution(image, 72);
    return encodePNG(image);
}
