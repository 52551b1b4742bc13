#include "history/history_store.h"
#include "history/picture_source.h"
#include "history/png_normalizer.h"
#include "platform/pasteboard.h"
#include "platform/platform.h"

#include <QFile>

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
        // A copy the disk has not taken yet is picked from the bytes held for it.
        if (const std::optional<QByteArray> held = heldPicture(*item.imageName)) {
            writePicture(*held);
            break;
        }
        QFile file(imagesFolder() + QLatin1Char('/') + *item.imageName);
        if (!file.open(QIODevice::ReadOnly))
            break;
        writePicture(file.readAll());
        break;
    }
    case ClipKind::File:
        pasteboard.writeFileURLs(item.fileURLs());
        break;
    }
}

void HistoryStore::writePicture(const QByteArray &png)
{
    Pasteboard &pasteboard = *platform().pasteboard;
    pasteboard.setData(png, PasteboardType::png);
    // Bytes that are no picture have no TIFF form to offer; the header tells.
    if (PictureSource::fromData(png)->pixelSize())
        pasteboard.setDataProvider(PasteboardType::tiff, [png] { return tiffData(png); });
}
