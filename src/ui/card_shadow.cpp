#include "ui/card_shadow.h"

#include "history/inline_image_draw.h"

#include <QPainter>
#include <algorithm>
#include <vector>

namespace {

void boxBlurLine(uchar *line, int count, int stride, int r, std::vector<int> &scratch)
{
    if (count <= 1 || r <= 0)
        return;
    scratch.assign(size_t(count), 0);
    for (int i = 0; i < count; ++i)
        scratch[size_t(i)] = line[i * stride];
    const int window = 2 * r + 1;
    int sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += scratch[size_t(std::clamp(i, 0, count - 1))];
    for (int i = 0; i < count; ++i) {
        line[i * stride] = uchar(sum / window);
        sum += scratch[size_t(std::min(i + r + 1, count - 1))] - scratch[size_t(std::max(i - r, 0))];
    }
}

} // namespace

void blurAlpha(QImage &image, double radius)
{
    // Three boxes of this half-width approximate a Gaussian of standard deviation radius / 2.
    const int r = std::max(0, int(std::lround(radius / 2)));
    if (r == 0 || image.format() != QImage::Format_Alpha8)
        return;
    std::vector<int> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < image.height(); ++y)
            boxBlurLine(image.scanLine(y), image.width(), 1, r, scratch);
        for (int x = 0; x < image.width(); ++x)
            boxBlurLine(image.bits() + x, image.height(), int(image.bytesPerLine()), r, scratch);
    }
}

namespace {

QRectF shadowBounds(const QPainterPath &shape, double radius)
{
    return shape.boundingRect().adjusted(-radius * 1.5, -radius * 1.5, radius * 1.5, radius * 1.5);
}

} // namespace

QImage CardShadow::picture(const QPainterPath &shape, double pixelRatio) const
{
    const QRectF bounds = shadowBounds(shape, radius);
    const QSize pixels((bounds.size() * pixelRatio).toSize() + QSize(1, 1));
    if (pixels.isEmpty() || pixels.width() > 8192 || pixels.height() > 8192)
        return {};
    QImage mask(pixels, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(pixelRatio, pixelRatio);
        p.translate(-bounds.topLeft());
        p.fillPath(shape, Qt::black);
    }
    blurAlpha(mask, radius * pixelRatio);
    QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter p(&tinted);
        p.drawImage(0, 0, mask);
    }
    return tinted;
}

void CardShadow::paintPicture(QPainter &painter, const QImage &picture, const QPainterPath &shape) const
{
    if (picture.isNull())
        return;
    const QRectF bounds = shadowBounds(shape, radius);
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    drawImageInline(painter, QRectF(bounds.translated(0, y).topLeft(), bounds.size()), picture);
    painter.restore();
}

void CardShadow::paint(QPainter &painter, const QPainterPath &shape, double pixelRatio) const
{
    if (!on || opacity <= 0)
        return;
    paintPicture(painter, picture(shape, pixelRatio), shape);
}

void KeptShadow::paint(
    QPainter &painter, const CardShadow &shadow, const QPainterPath &shape, double pixelRatio)
{
    if (!shadow.on || shadow.opacity <= 0)
        return;
    const QPainterPath atOrigin = shape.translated(-shape.boundingRect().topLeft());
    if (m_picture.isNull() || !(shadow == m_shadow) || pixelRatio != m_pixelRatio || atOrigin != m_shape) {
        m_picture = shadow.picture(shape, pixelRatio);
        m_shadow = shadow;
        m_shape = atOrigin;
        m_pixelRatio = pixelRatio;
    }
    shadow.paintPicture(painter, m_picture, shape);
}
