/*
 * Draws the tray's clipboard picture in code and wraps it in an icon that is built once, at the
 * first call of statusIcon(), and then shared.
 */
#include "app/status_icon.h"

#include <QPainter>
#include <QPainterPath>

QImage drawStatusIcon(qreal scale)
{
    // Scale 1 gives 18 pixels a side and scale 2 gives 36. The painter is scaled alike, so the
    // coordinates below stay in 18-point units.
    const int side = qRound(18 * scale);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    painter.setPen(Qt::NoPen);

    const auto fillRounded = [&painter](const QRectF &rect, qreal radius) {
        QPainterPath path;
        path.addRoundedRect(rect, radius, radius);
        painter.fillPath(path, Qt::black);
    };
    fillRounded(QRectF(3, 2, 12, 15), 2);

    // The gap around the clip and the three lines of text are cut out of the board.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    for (const QRectF &cut : {QRectF(5, 1, 8, 4), QRectF(6, 7, 6, 1), QRectF(6, 10, 6, 1), QRectF(6, 13, 4, 1)})
        painter.fillRect(cut, Qt::black);

    // Back to normal drawing, or the clip would erase instead of fill. It is one unit smaller than
    // its cut-out at the left, right and bottom, which leaves the gap.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    fillRounded(QRectF(6, 0, 6, 4), 1);
    return image;
}

const QIcon &statusIcon()
{
    static const QIcon icon = [] {
        QIcon result;
        for (const qreal scale : {1.0, 2.0})
            result.addPixmap(QPixmap::fromImage(drawStatusIcon(scale)));
        result.setIsMask(true);
        return result;
    }();
    return icon;
}
