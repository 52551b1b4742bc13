#pragma once

#include "history/png_normalizer.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

// A picture read through its header first, so that size checks come before any decoding and
// large pictures decode straight to a reduced size. Format is taken from the content: canvas
// picture files keep whatever format they arrived in under a ".png" name.
class PictureSource
{
public:
    static constexpr qint64 pixelLimit = PngNormalizer::maxPixels;
    // The longest side any picture decodes to.
    static constexpr int maxDecodedSide = 4096;

    static std::unique_ptr<PictureSource> fromData(const QByteArray &data);
    static std::unique_ptr<PictureSource> fromFile(const QString &path);

    QImageReader &reader() { return m_reader; }
    // Stored pixel size from the header, before any orientation; none when unreadable.
    std::optional<QSize> pixelSize();
    // Whether the stored orientation turns or mirrors the picture.
    bool hasOrientation();
    // False only when the header gives more than pixelLimit pixels.
    bool withinPixelLimit();
    static bool withinPixelLimit(QImageReader &reader);
    // Upright, at most maxPixelSize (capped at maxDecodedSide) on the long side, never enlarged.
    // Null when unreadable, above the pixel limit, or when the decoder could only get there
    // through a full decode of a picture larger than the cap.
    QImage decode(int maxPixelSize);

    // PNG bytes of the image; empty for a null image or a failed encoding.
    static QByteArray encodePNG(const QImage &image) { return ::encodePNG(image); }

private:
    PictureSource() = default;

    QBuffer m_buffer;
    QImageReader m_reader;
};
