#include "thumbnail_provider.h"

#include "preview_archive.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace Glimmerel {

namespace {

QImage decode(const QByteArray &data)
{
    // Only PNG bytes are a preview: any other format Qt would sniff, a drawing above all, is refused.
    if (!data.startsWith("\x89PNG\r\n\x1a\n"))
        return {};
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setDecideFormatFromContent(false);
    // The header alone tells the size; nothing larger than the limit is decoded.
    const QSize size = reader.size();
    if (size.width() <= 0 || size.height() <= 0
        || qint64(size.width()) * size.height() > ThumbnailProvider::maxPreviewPixels)
        return {};
    return reader.read();
}

} // namespace

QImage ThumbnailProvider::thumbnail(const QString &path, const QSize &maximumSize)
{
    if (maximumSize.width() <= 0 || maximumSize.height() <= 0)
        return {};
    const auto data = PreviewArchive::readMember(path, QStringLiteral("preview.png"), maxPreviewBytes);
    if (!data || data->isEmpty())
        return {};
    const QImage picture = decode(*data);
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return {};
    return picture.scaled(
        fittedSize(picture.size(), maximumSize), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QSize ThumbnailProvider::fittedSize(const QSize &picture, const QSize &maximum)
{
    const double scale
        = std::min(double(maximum.width()) / picture.width(), double(maximum.height()) / picture.height());
    return QSize(std::max(1, int(std::lround(picture.width() * scale))),
        std::max(1, int(std::lround(picture.height() * scale))));
}

} // namespace Glimmerel
