#include "ui/card_shadow.h"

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

void CardShadow::paint(QPainter &painter, const QPainterPath &shape, double pixelRatio) const
{
    if (!on || opacity <= 0)
        return;
    const QRectF bounds
        = shape.boundingRect().adjusted(-radius * 1.5, -radius * 1.5, radius * 1.5, radius * 1.5);
    const QSize pixels((bounds.size() * pixelRatio).toSize() + QSize(1, 1));
    if (pixels.isEmpty() || pixels.width() > 8192 || pixels.height() > 8192)
        return;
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
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(QRectF(bounds.translated(0, y).topLeft(), bounds.size()), tinted);
    painter.restore();
}
