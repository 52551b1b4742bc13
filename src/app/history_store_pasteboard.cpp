/*
 * Puts one history item on the pasteboard in the form its kind calls for: text as a string, files
 * as URLs, and a picture as its stored bytes plus a TIFF copy made on the spot.
 */
#include "app/history_store.h"
#include "platform/pasteboard.h"
#include "platform/platform.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>

namespace {

// The TIFF form that applications reading only TIFF pictures take; none when the bytes
// are no picture.
std::optional<QByteArray> tiffRepresentation(const QByteArray &png)
{
    const QImage image = QImage::fromData(png);
    if (image.isNull())
        return std::nullopt;
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to take it from. Writing fails when
    // Qt has no TIFF plugin at hand, and the caller then offers the stored bytes alone.
    QImageWriter writer(&buffer, "tiff");
    if (!writer.write(image))
        return std::nullopt;
    return tiff;
}

} // namespace

void HistoryStore::writeToPasteboard(const ClipItem &item) const
{
    Pasteboard &pasteboard = *platform().pasteboard;
    pasteboard.clearContents();
    switch (item.kind) {
    case ClipKind::Text:
        pasteboard.setString(item.text.value_or(QString()));
        break;
    case ClipKind::Image: {
        if (!item.imageName)
            break;
        QFile file(imagesFolder() + QLatin1Char('/') + *item.imageName);
        if (!file.open(QIODevice::ReadOnly))
            break;
        const QByteArray png = file.readAll();
        pasteboard.setData(png, PasteboardType::png);
        if (const std::optional<QByteArray> tiff = tiffRepresentation(png))
            pasteboard.setData(*tiff, PasteboardType::tiff);
        break;
    }
    case ClipKind::File:
        pasteboard.writeFileURLs(item.fileURLs());
        break;
    }
}
