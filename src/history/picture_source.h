#pragma once

#include "history/png_normalizer.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>
#include <algorithm>
#include <memory>
#include <optional>

// The one checked reader every picture decode goes through. The header is read first, so
// size checks come before any decoding, and large pictures decode straight to a reduced size
// without ever making a decoder hold more than the result, or decodeBudgetPixels for the
// formats Qt's own readers decode. Only raster formats are
// read, taken from the content: canvas picture files keep whatever format they arrived in
// under a ".png" name, and vector drawings are rendered only where they are offered as such.
// Qt's process-wide allocation limit is left as it is: one decode cannot raise it for others.
class PictureSource
{
public:
    static constexpr qint64 pixelLimit = PngNormalizer::maxPixels;
    // The longest side a canvas decode gives.
    static constexpr int maxDecodedSide = 4096;
    // The most pixels one of Qt's own decoders may hold: what its allocation limit allows by default.
    static constexpr qint64 decodeBudgetPixels = 32LL * 1024 * 1024;

    static std::unique_ptr<PictureSource> fromData(const QByteArray &data);
    static std::unique_ptr<PictureSource> fromFile(const QString &path);

    QImageReader &reader() { return m_reader; }
    // Stored pixel size from the header, before any orientation; none when unreadable or no raster.
    std::optional<QSize> pixelSize();
    // Whether the stored orientation turns or mirrors the picture.
    bool hasOrientation();
    // False only when the header gives more than pixelLimit pixels.
    bool withinPixelLimit();
    static bool withinPixelLimit(QImageReader &reader);
    // Upright, at most maxPixelSize (capped at maxDecodedSide) on the long side, never enlarged.
    QImage decode(int maxPixelSize) { return decodeAtMost(std::clamp(maxPixelSize, 1, maxDecodedSide)); }
    // Upright, at most `side` pixels on the long side, never enlarged. PNG, TIFF and JPEG are
    // reduced while read and hold no more than the result; other formats come out smaller
    // still where that size would not fit the decode budget. Null when unreadable, above the
    // pixel limit, or when the decoder could only get there through a full decode above the
    // budget.
    QImage decodeAtMost(int side);

    // The size at most `side` pixels on its longer side, aspect kept, never enlarged.
    static QSize fittedSize(QSize size, int side);

    // PNG bytes of the image; empty for a null image or a failed encoding.
    static QByteArray encodePNG(const QImage &image) { return ::encodePNG(image); }

private:
    PictureSource() = default;
    bool isRaster();
    // PNG, TIFF and JPEG pictures, reduced while read to at most `side` on the longer side;
    // none for other formats.
    std::optional<QImage> readReduced(int side);

    QBuffer m_buffer;
    QImageReader m_reader;
};
