/*
 * Turns raster picture bytes, picture files, PDF pages and SVG drawings into PNG bytes, and PNG
 * bytes into TIFF. Raster data is first offered to ReducingReader, which passes rows straight to
 * the encoder; what it declines is decoded through PictureSource and encoded by Qt. An SVG is
 * painted through a DeadlineDevice, whose engine relays drawing calls to a painter on the real
 * image until time runs out. normalizedPNGFile checks the size, and a raster's header, before
 * reading everything, then uses the byte functions. Failures come back as empty bytes, and the
 * refusal functions then inspect the input for a reason.
 */
#include "history/png_normalizer.h"

#include "history/picture_source.h"
#include "history/picture_structure.h"
#include "history/reducing_reader.h"
#include "history/tiff_row_writer.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QtEndian>
#include <cmath>
#include <memory>
#include <poppler-qt6.h>

namespace {

constexpr double inchesPerMetre = 1 / 0.0254;

void setResolution(QImage &image, double dotsPerInch)
{
    // QImage keeps whole dots per metre, so the value is rounded: 72 dots per inch is 72 / 0.0254
    // = 2834.6, stored as 2835.
    const int perMetre = qRound(dotsPerInch * inchesPerMetre);
    image.setDotsPerMeterX(perMetre);
    image.setDotsPerMeterY(perMetre);
}

// What Qt gives a picture that records no resolution of its own.
bool hasDefaultResolution(const QImage &image)
{
    // A new image is asked instead of comparing with a fixed number. A picture that really records
    // Qt's default looks the same here, so normalizedPNGData also asks recordedResolution, which
    // can tell the two apart for PNG and JPEG data.
    const QImage fresh(1, 1, QImage::Format_Mono);
    return image.dotsPerMeterX() == fresh.dotsPerMeterX() && image.dotsPerMeterY() == fresh.dotsPerMeterY();
}

// Draws into an image while time remains: each drawing call past the deadline is dropped
// and the drawing counts as abandoned. A drawing call of its own is never interrupted, so a
// render runs over its bound by at most one call.
class DeadlineEngine : public QPaintEngine
{
public:
    // The image is held by reference and must outlive the engine, while the clock is copied.
    // AllFeatures tells QPainter that nothing needs emulating, so its state arrives here as it was
    // set and the inner painter does the work.
    DeadlineEngine(QImage &image, const std::function<double()> &now, double deadline)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , m_image(image)
        , m_now(now)
        , m_deadline(deadline)
    {
    }

    bool abandoned() const { return m_abandoned; }

    bool begin(QPaintDevice *) override { return m_painter.begin(&m_image); }
    bool end() override { return m_painter.end(); }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState &state) override
    {
        // Only what changed since the last call is copied. The transform goes first because the
        // inner painter reads a clip path in the coordinates in force when it is set. The clip
        // switch goes last because setting a path or region turns clipping on, which would undo a
        // switch to off.
        const DirtyFlags dirty = state.state();
        if (dirty & DirtyTransform)
            m_painter.setTransform(state.transform());
        if (dirty & DirtyPen)
            m_painter.setPen(state.pen());
        if (dirty & DirtyBrush)
            m_painter.setBrush(state.brush());
        if (dirty & DirtyBrushOrigin)
            m_painter.setBrushOrigin(state.brushOrigin());
        if (dirty & DirtyFont)
            m_painter.setFont(state.font());
        if (dirty & DirtyBackground)
            m_painter.setBackground(state.backgroundBrush());
        if (dirty & DirtyBackgroundMode)
            m_painter.setBackgroundMode(state.backgroundMode());
        if (dirty & DirtyHints)
            m_painter.setRenderHints(state.renderHints());
        if (dirty & DirtyCompositionMode)
            m_painter.setCompositionMode(state.compositionMode());
        if (dirty & DirtyOpacity)
            m_painter.setOpacity(state.opacity());
        if (dirty & DirtyClipPath)
            m_painter.setClipPath(state.clipPath(), state.clipOperation());
        if (dirty & DirtyClipRegion)
            m_painter.setClipRegion(state.clipRegion(), state.clipOperation());
        if (dirty & DirtyClipEnabled)
            m_painter.setClipping(state.isClipEnabled());
    }

    // QPaintEngine's own versions of shapes such as rectangles and ellipses are built on paths and
    // polygons, so they too come through the timed overrides.
    void drawPath(const QPainterPath &path) override
    {
        if (inTime())
            m_painter.drawPath(path);
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        if (!inTime())
            return;
        if (mode == PolylineMode)
            m_painter.drawPolyline(points, count);
        else
            m_painter.drawPolygon(points, count, mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
    }
    void drawPixmap(const QRectF &target, const QPixmap &pixmap, const QRectF &source) override
    {
        if (inTime())
            m_painter.drawPixmap(target, pixmap, source);
    }
    void drawImage(const QRectF &target, const QImage &image, const QRectF &source,
        Qt::ImageConversionFlags flags) override
    {
        if (inTime())
            m_painter.drawImage(target, image, source, flags);
    }

private:
    bool inTime()
    {
        // Once set, the flag stays set and the clock is no longer asked, so a drawing never
        // resumes with a gap in it. Reaching the deadline exactly still counts as in time.
        m_abandoned = m_abandoned || m_now() > m_deadline;
        return !m_abandoned;
    }

    QImage &m_image;
    QPainter m_painter;
    const std::function<double()> m_now;
    const double m_deadline;
    bool m_abandoned = false;
};

// The image as a paint device whose drawing calls go through a DeadlineEngine.
class DeadlineDevice : public QPaintDevice
{
public:
    DeadlineDevice(QImage &image, const std::function<double()> &now, double deadline)
        : m_image(image)
        , m_engine(image, now, deadline)
    {
    }

    bool abandoned() const { return m_engine.abandoned(); }
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_image.width();
        case PdmHeight:
            return m_image.height();
        case PdmWidthMM:
            return m_image.widthMM();
        case PdmHeightMM:
            return m_image.heightMM();
        case PdmNumColors:
            return m_image.colorCount();
        case PdmDepth:
            return m_image.depth();
        case PdmDpiX:
            return m_image.logicalDpiX();
        case PdmDpiY:
            return m_image.logicalDpiY();
        case PdmPhysicalDpiX:
            return m_image.physicalDpiX();
        case PdmPhysicalDpiY:
            return m_image.physicalDpiY();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QImage &m_image;
    mutable DeadlineEngine m_engine;
};

QByteArray encoded(const QImage &image, const char *format)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, format) ? bytes : QByteArray();
}

// A PDF on the clipboard is its first page, drawn at twice its size in points like a vector
// picture, the longer side capped and the whole within the decode budget.
QByteArray drawnPDFData(const QByteArray &data, int side)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(data);
    if (!document || document->isLocked() || document->numPages() < 1)
        return {};
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    if (!page)
        return {};
    const QSizeF points = page->pageSizeF();
    const double w = points.width();
    const double h = points.height();
    if (!(w > 0) || !(h > 0))
        return {};
    // At scale s the page takes w * h * s * s pixels, so the square root gives the largest s
    // within the budget. For a page of 600 by 800 points and side 400 the side limit is 400 / 800
    // = 0.5, giving 300 by 400 pixels unless the budget asks for less.
    const double budget = std::sqrt(double(PictureSource::decodeBudgetPixels) / (w * h));
    const double scale = std::min({2.0, side / std::max(w, h), budget});
    if (int(w * scale) <= 0 || int(h * scale) <= 0)
        return {};
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    QImage image = page->renderToImage(72 * scale, 72 * scale);
    if (image.isNull())
        return {};
    setResolution(image, 72 * scale);
    return encodePNG(image);
}

} // namespace

QByteArray encodePNG(const QImage &image)
{
    return encoded(image, "PNG");
}

QByteArray tiffData(const QByteArray &png)
{
    // Written as its rows are read: a decoded picture beside its TIFF would be twice the picture.
    if (const auto reader = ReducingReader::open(png)) {
        const QSize size = reader->size();
        if (qint64(size.width()) * size.height() > PngNormalizer::maxPixels)
            return {};
        return tiffFromRows(*reader, PictureSource::fittedSize(size, PngNormalizer::maxSide),
            reader->dotsPerInch().value_or(72));
    }
    return encoded(PictureSource::fromData(png)->decodeAtMost(PngNormalizer::maxSide), "TIFF");
}

// Dots per inch recorded in a PNG (pHYs in metres) or JPEG (JFIF density) header.
std::optional<QPointF> recordedResolution(const QByteArray &data)
{
    const auto u32 = [&data](qsizetype at) { return qFromBigEndian<quint32>(data.constData() + at); };
    const auto u16 = [&data](qsizetype at) { return qFromBigEndian<quint16>(data.constData() + at); };
    if (data.startsWith("\x89PNG\r\n\x1a\n")) {
        // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, starting
        // after the 8-byte signature; hence the step of 12 plus the length.
        for (qsizetype at = 8; at + 8 <= data.size();) {
            const quint32 length = u32(at);
            const QByteArray type = data.mid(at + 4, 4);
            // pHYs must come before the pixel data, so IDAT ends the search. A length beyond the
            // data's size is damage and ends it too.
            if (type == "IDAT" || length > quint32(data.size()))
                break;
            if (type == "pHYs" && length >= 9 && at + 17 <= data.size()) {
                // Unit 1 is the metre; otherwise the two numbers give only the pixel's shape. In
                // metres, 2835 becomes 2835 * 0.0254 = 72.009 dots per inch.
                if (quint8(data.at(at + 16)) != 1)
                    return std::nullopt;
                return QPointF(u32(at + 8) * 0.0254, u32(at + 12) * 0.0254);
            }
            at += 12 + qsizetype(length);
        }
        return std::nullopt;
    }
    if (data.size() >= 18 && data.startsWith("\xff\xd8\xff\xe0") && data.mid(6, 5) == QByteArray("JFIF", 5)) {
        // The unit is at byte 13 and the two densities are at 14 and 16. Unit 1 is per inch and 2
        // per centimetre, so 100 per centimetre gives 254; unit 0 is only a ratio and counts as no
        // resolution.
        const int units = quint8(data.at(13));
        const double perInch = units == 1 ? 1 : units == 2 ? 2.54 : 0;
        if (perInch > 0)
            return QPointF(u16(14) * perInch, u16(16) * perInch);
    }
    return std::nullopt;
}

bool carriesSignature(const QByteArray &data, const QString &type)
{
    if (type == QLatin1String("image/png"))
        return data.startsWith("\x89PNG\r\n\x1a\n");
    if (type == QLatin1String("image/jpeg"))
        return data.startsWith("\xff\xd8\xff");
    // The lengths are given because the marks hold a zero byte, where a plain string would end:
    // the second would shrink to MM alone.
    if (type == QLatin1String("image/tiff"))
        return data.startsWith(QByteArray("II*\0", 4)) || data.startsWith(QByteArray("MM\0*", 4));
    if (type == QLatin1String("image/heic"))
        return data.size() >= 12 && data.mid(4, 4) == "ftyp";
    if (type == QLatin1String("application/pdf"))
        return data.startsWith("%PDF-");
    return false;
}

QByteArray normalizedPNGData(const QByteArray &data, int side)
{
    side = std::clamp(side, 1, PngNormalizer::maxSide);
    if (data.startsWith("%PDF-"))
        return drawnPDFData(data, side);
    // PNG and TIFF pictures of any depth are reduced as they are read, straight into the
    // encoder, so even the largest allowed costs a few rows.
    if (const auto reader = ReducingReader::open(data)) {
        const QSize size = reader->size();
        if (qint64(size.width()) * size.height() > PngNormalizer::maxPixels)
            return {};
        // A picture without a resolution has a point per pixel.
        return reader->png(PictureSource::fittedSize(size, side), reader->dotsPerInch().value_or(72));
    }
    QImage image = PictureSource::fromData(data)->decodeAtMost(side);
    if (image.isNull())
        return {};
    // Qt records 96 dpi for pictures that record none, which would shrink them to three
    // quarters of their size in points; a picture without a resolution has a point per pixel.
    if (!recordedResolution(data) && hasDefaultResolution(image))
        setResolution(image, 72);
    return encodePNG(image);
}

QByteArray normalizedPNGFile(const QString &path, const std::function<double()> &now, int side)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > PngNormalizer::maxFileBytes)
        return {};
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        return file.size() > PngNormalizer::maxDrawingBytes ? QByteArray()
                                                            : drawnPNGData(file.readAll(), now);
    {
        const auto source = PictureSource::fromFile(path);
        if (!source->pixelSize() || !source->withinPixelLimit())
            return {};
    }
    // readAll() below starts at the file's current position, so this check has to leave the file
    // at its beginning.
    if (!leadsSoundlyToImageData(file))
        return {};
    return normalizedPNGData(file.readAll(), side);
}

PictureRefusal pictureRefusal(const QByteArray &data)
{
    // Meant for bytes the normaliser has already refused: success is not among the answers, so a
    // sound picture within the limit would also be called Unreadable.
    return PictureSource::fromData(data)->withinPixelLimit() ? PictureRefusal::Unreadable
                                                             : PictureRefusal::TooLarge;
}

std::optional<PictureRefusal> pictureFileRefusal(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A damaged picture may give no size, but still begins as one.
    const auto source = PictureSource::fromFile(path);
    // peek() leaves the file's position alone, and 8 bytes are enough for the whole PNG signature.
    // With neither a size nor a known start the file is no raster picture and gets no reason.
    if (!source->pixelSize() && !ReducingReader::readsFormatOf(file.peek(8)))
        return std::nullopt;
    const bool tooLarge = !source->withinPixelLimit() || file.size() > PngNormalizer::maxFileBytes;
    return tooLarge ? PictureRefusal::TooLarge : PictureRefusal::Unreadable;
}

QByteArray drawnPNGData(const QByteArray &svg, const std::function<double()> &now)
{
    if (svg.size() > PngNormalizer::maxDrawingBytes)
        return {};
    // Taken before the SVG is parsed, so parsing uses up part of the drawing time.
    const double deadline = now() + PngNormalizer::maxDrawingSeconds;
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    // Vector pictures have no pixel size: they are drawn at twice their size in points,
    // the longer side capped.
    const QSizeF points = renderer.defaultSize();
    const double w = points.width();
    const double h = points.height();
    if (!(w > 0) || !(h > 0))
        return {};
    // A drawing of 300 by 200 points becomes 600 by 400 pixels at 144 dots per inch; one of 16384
    // by 4096 gets scale 0.5 and becomes 8192 by 2048 at 36.
    const double scale = std::min(2.0, PngNormalizer::maxSide / std::max(w, h));
    const int pixelWidth = static_cast<int>(w * scale);
    const int pixelHeight = static_cast<int>(h * scale);
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return {};
    QImage image(pixelWidth, pixelHeight, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // Recorded so that the drawing keeps its own size in points.
    setResolution(image, 72 * scale);
    image.fill(Qt::transparent);
    DeadlineDevice device(image, now, deadline);
    QPainter painter(&device);
    renderer.render(&painter, QRectF(0, 0, pixelWidth, pixelHeight));
    painter.end();
    // The engine looks at the clock only before a call, so a last call that overruns is caught by
    // the second test.
    if (device.abandoned() || now() > deadline)
        return {};
    return encodePNG(image);
}
