/*
 * Splits a picture into an opaque rectangle, which can be copied, and the border around it, which
 * must blend. opaqueMiddle finds the rectangle by reading alpha values, and drawWithOpaqueMiddle
 * takes it along with the same image. The rectangle must match the image's present pixels, since
 * copying a translucent pixel would replace the background under it.
 */
#include "canvas/board/opaque_blit.h"

#include <QPainter>
#include <cmath>

namespace {

// Both ends are included, and the caller has already made sure of 32-bit pixels and a row inside
// the image.
bool opaqueRun(const QImage &image, int y, int left, int right)
{
    const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    for (int x = left; x <= right; ++x) {
        if (qAlpha(line[x]) != 255)
            return false;
    }
    return true;
}

} // namespace

// Widens along the middle row first, then adds rows that are opaque across that whole width. The
// result need not be the largest opaque rectangle.
QRect opaqueMiddle(const QImage &image)
{
    if (image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied)
        return {};
    const int cy = image.height() / 2;
    const int cx = image.width() / 2;
    const auto *middle = reinterpret_cast<const QRgb *>(image.constScanLine(cy));
    if (qAlpha(middle[cx]) != 255)
        return {};
    int left = cx;
    int right = cx;
    while (left > 0 && qAlpha(middle[left - 1]) == 255)
        --left;
    while (right + 1 < image.width() && qAlpha(middle[right + 1]) == 255)
        ++right;
    int top = cy;
    int bottom = cy;
    while (top > 0 && opaqueRun(image, top - 1, left, right))
        --top;
    while (bottom + 1 < image.height() && opaqueRun(image, bottom + 1, left, right))
        ++bottom;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void drawWithOpaqueMiddle(QPainter &painter, QPointF at, const QImage &image, const QRect &opaque)
{
    const double ratio = image.devicePixelRatio();
    // Whole device pixels at whole ratios: each part lands where drawing the whole puts it.
    if (opaque.isEmpty() || ratio != std::round(ratio) || painter.opacity() != 1
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        painter.drawImage(at, image);
        return;
    }
    const QRect whole = image.rect();
    // The parts don't overlap, so no pixel blends twice. For a 100 by 60 image with columns 10 to
    // 89 and rows 5 to 54 opaque, they are 100 by 5 above and below, and 10 by 50 at each side.
    const QRect parts[] = {
        QRect(whole.left(), whole.top(), whole.width(), opaque.top()),
        QRect(whole.left(), opaque.bottom() + 1, whole.width(), whole.bottom() - opaque.bottom()),
        QRect(whole.left(), opaque.top(), opaque.left(), opaque.height()),
        QRect(opaque.right() + 1, opaque.top(), whole.right() - opaque.right(), opaque.height()),
    };
    for (const QRect &part : parts) {
        // The target offset is in points and the source in image pixels: at ratio 2, pixel 10
        // lands 5 points in.
        if (!part.isEmpty())
            painter.drawImage(at + QPointF(part.topLeft()) / ratio, image, QRectF(part));
    }
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(at + QPointF(opaque.topLeft()) / ratio, image, QRectF(opaque));
    // The check at the top let only this mode through, so this puts back the caller's own.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}
