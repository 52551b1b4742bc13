#include "canvas/board/outline_pictures.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Kinds of outline kept during a drag: it usually shows a few sizes at a few places within a
// point.
constexpr qsizetype keptKinds = 64;
// Larger strips are filled in place.
constexpr qsizetype largestPicture = 1024 * 1024;

} // namespace

QList<QRectF> OutlinePictures::strips(const QRectF &r, double width)
{
    QList<QRectF> strips {
        QRectF(r.left(), r.top(), r.width(), width), QRectF(r.left(), r.bottom() - width, r.width(), width)};
    const double top = std::floor(r.top() + width);
    const double bottom = std::ceil(r.bottom() - width);
    if (bottom > top) {
        strips.append(QRectF(r.left(), top, width, bottom - top));
        strips.append(QRectF(r.right() - width, top, width, bottom - top));
    }
    return strips;
}

void OutlinePictures::fill(QPainter &painter, const QRectF &r, double width, const QColor &colour)
{
    for (const QRectF &strip : strips(r, width))
        painter.fillRect(strip, colour);
}

OutlinePictures::Picture OutlinePictures::pictureOf(
    const QRectF &strip, QPoint corner, const QColor &colour, double pixelRatio)
{
    const QRectF local = strip.translated(-QPointF(corner));
    const QRect device = QRectF(local.topLeft() * pixelRatio, local.size() * pixelRatio)
                             .toAlignedRect()
                             .adjusted(-1, -1, 1, 1);
    if (qsizetype(device.width()) * device.height() > largestPicture)
        return {};
    Picture picture {QImage(device.size(), QImage::Format_ARGB32_Premultiplied), device.topLeft()};
    if (picture.image.isNull())
        return {};
    picture.image.fill(Qt::transparent);
    {
        QPainter painter(&picture.image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Board points from the whole corner: the board's pixel grid, moved by whole pixels.
        painter.translate(-device.topLeft());
        painter.scale(pixelRatio, pixelRatio);
        painter.translate(-QPointF(corner));
        painter.fillRect(strip, colour);
    }
    picture.image.setDevicePixelRatio(pixelRatio);
    return picture;
}

void OutlinePictures::paint(
    QPainter &painter, const QRectF &r, double width, const QColor &colour, double pixelRatio)
{
    const QPoint corner(int(std::floor(r.left())), int(std::floor(r.top())));
    const Key key {r.size(), r.topLeft() - QPointF(corner), width, colour.rgba(), pixelRatio};
    auto found
        = std::find_if(m_kept.begin(), m_kept.end(), [&](const auto &kept) { return kept.first == key; });
    if (found == m_kept.end()) {
        // Outlines of many sizes or places (items at scattered fractions of a point) are filled
        // in place past the first kinds, rather than made into pictures again at every step.
        if (m_kept.size() >= keptKinds) {
            fill(painter, r, width, colour);
            return;
        }
        // Drawn where the key puts it from the corner, as every rectangle of the key is.
        QList<Picture> pictures;
        for (const QRectF &strip : strips(QRectF(QPointF(corner) + key.phase, key.size), width)) {
            pictures.append(pictureOf(strip, corner, colour, pixelRatio));
            if (pictures.last().image.isNull()) {
                fill(painter, r, width, colour);
                return;
            }
        }
        m_kept.append({key, pictures});
        found = std::prev(m_kept.end());
    }
    const QPoint device = corner * pixelRatio;
    for (const Picture &picture : std::as_const(found->second))
        painter.drawImage(QPointF(device + picture.origin) / pixelRatio, picture.image);
}
