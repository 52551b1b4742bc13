#pragma once

#include <QByteArray>
#include <QPointF>
#include <optional>

class QImage;

// Picture bytes of any readable format to fresh PNG bytes: upright, at most 8192 pixels on the
// longer side. SVG drawings and the first page of a PDF are drawn at twice their size in points. Pictures
// above 400,000,000 stored pixels are refused before any decoding. Empty on refusal or any failure. Safe on
// any thread; meant for background queues.
QByteArray normalizedPNGData(const QByteArray &data);

// PNG bytes of the image; empty for a null image or a failed encoding.
QByteArray encodePNG(const QImage &image);

// The TIFF form of PNG bytes, for applications that read only TIFF pictures; empty when the
// bytes are no picture or the encoding fails.
QByteArray tiffData(const QByteArray &png);

// Dots per inch recorded in a PNG (pHYs in metres) or JPEG (JFIF density) header.
std::optional<QPointF> recordedResolution(const QByteArray &data);

namespace PngNormalizer {
constexpr int maxSide = 8192;
constexpr qint64 maxPixels = 400'000'000;
} // namespace PngNormalizer
