#pragma once

#include "history/hud_message.h"

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <functional>
#include <optional>

class QImage;

namespace PngNormalizer {
constexpr int maxSide = 8192;
constexpr qint64 maxPixels = 400'000'000;
// A canvas file keeps no member larger than this, so no larger picture is worth reading.
constexpr qint64 maxFileBytes = 314'572'799;
// Drawings: their bytes and their time.
constexpr qsizetype maxDrawingBytes = 2 * 1024 * 1024;
constexpr double maxDrawingSeconds = 2;
} // namespace PngNormalizer

// Raster picture bytes of any readable format to fresh PNG bytes: upright, at most `side`
// (maxSide at most) pixels on the longer side (less for formats only Qt decodes, where the decode would
// not fit PictureSource's budget). A PDF gives its first page, drawn at twice its size in points
// within the same limits. Pictures above 400,000,000 stored pixels are refused before any
// decoding; vector drawings are not read here (drawnPNGData). Empty on refusal or any failure.
// Safe on any thread; meant for background queues. A caller that keeps less than maxSide asks
// for its own side, so the picture is decoded and encoded once.
QByteArray normalizedPNGData(const QByteArray &data, int side = PngNormalizer::maxSide);

// The picture file at path as normalised PNG bytes, a drawing only when its name ends in
// ".svg" (drawn on `now`). The header is checked first: a file that is no picture, is larger
// than maxFileBytes or stores too many pixels is never read whole.
QByteArray normalizedPNGFile(
    const QString &path, const std::function<double()> &now, int side = PngNormalizer::maxSide);

// Why the normaliser gave nothing for picture bytes.
PictureRefusal pictureRefusal(const QByteArray &data);

// Why the normaliser gave nothing for a file; none when the file is no raster picture.
std::optional<PictureRefusal> pictureFileRefusal(const QString &path);

// An SVG drawing, offered as one, to PNG bytes: drawn at twice its size in points, the longer
// side capped at maxSide. Empty when larger than maxDrawingBytes, or when drawing ran past
// maxDrawingSeconds on `now` (seconds), where the drawing was abandoned.
QByteArray drawnPNGData(const QByteArray &svg, const std::function<double()> &now);

// Whether the bytes begin as pictures of the pasteboard type must: data offered under a raster
// type is read only when it is that type.
bool carriesSignature(const QByteArray &data, const QString &type);

// PNG bytes of the image; empty for a null image or a failed encoding.
QByteArray encodePNG(const QImage &image);

// The TIFF form of PNG bytes, for applications that read only TIFF pictures; empty when the
// bytes are no picture or the encoding fails.
QByteArray tiffData(const QByteArray &png);

// Dots per inch recorded in a PNG (pHYs in metres) or JPEG (JFIF density) header.
std::optional<QPointF> recordedResolution(const QByteArray &data);
