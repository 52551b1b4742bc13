#include "history/inline_image_draw.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

namespace {

// Qt 6.4 fills on one thread up to 95 spans per call; antialiased edges add two spans per row.
constexpr int bandRows = 24;

} // namespace

void drawImageInline(QPainter &painter, const QRectF &target, const QImage &image)
{
    const QTransform transform = painter.transform();
    const QRect device = transform.mapRect(target).toAlignedRect();
    // Other devices (a PDF) keep one picture.
    const bool raster = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    if (!raster || device.height() <= bandRows) {
        painter.drawImage(target, image);
        return;
    }
    // Clipped in device pixels, so that the bands meet exactly: no row is blended twice.
    for (int y = device.top(); y <= device.bottom(); y += bandRows) {
        painter.save();
        painter.resetTransform();
        painter.setClipRect(QRect(device.left(), y, device.width(), bandRows), Qt::IntersectClip);
        painter.setTransform(transform);
        painter.drawImage(target, image);
        painter.restore();
    }
}
