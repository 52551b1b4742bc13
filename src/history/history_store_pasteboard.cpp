#include "history/history_store.h"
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
        QFile file(imagesFolder() + QLatin1Char('/') + *item.imageName);
        if (!file.open(QIODevice::ReadOnly))
            break;
        const QByteArray png = file.readAll();
        writePicture(png, tiffData(png));
        break;
    }
    case ClipKind::File:
        pasteboard.writeFileURLs(item.fileURLs());
        break;
    }
}

void HistoryStore::writePicture(const QByteArray &png, const QByteArray &tiff)
{
    Pasteboard &pasteboard = *platform().pasteboard;
    pasteboard.setData(png, PasteboardType::png);
    if (!tiff.isEmpty())
        pasteboard.setData(tiff, PasteboardType::tiff);
}
