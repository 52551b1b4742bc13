/*
 * Saves a rectangle of an image-backed painter's device and later copies it back in place of a
 * blend. Saving and copying both first reduce painter and area to a placement, and a copy happens
 * only where it equals the saved one.
 */
#include "canvas/templates/under_picture.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <cmath>

std::optional<UnderPicture::Placement> UnderPicture::placement(QPainter &p, const QRect &area)
{
    QPaintEngine *engine = p.paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image || area.isEmpty())
        return std::nullopt;
    // Widget points to device pixels: the offset of the widget on the device, then its ratio.
    const QTransform toDevice = p.deviceTransform();
    const double ratio = toDevice.m11();
    const auto whole = [](double value) { return value == std::round(value); };
    // Accepts just an offset and one whole scale, so that points cover whole pixels: at ratio 2
    // and offset (10, 20), a 100x50 area at (5, 5) becomes 200x100 pixels at (20, 30).
    if (toDevice.type() > QTransform::TxScale || ratio != toDevice.m22() || ratio < 1 || !whole(ratio)
        || !whole(toDevice.dx()) || !whole(toDevice.dy()))
        return std::nullopt;
    const auto *image = static_cast<const QImage *>(device);
    const QRect pixels = toDevice.mapRect(QRectF(area)).toRect();
    if (!image->rect().contains(pixels))
        return std::nullopt;
    return Placement {image->cacheKey() >> 32, pixels, int(ratio)};
}

void UnderPicture::keep(QPainter &p, const QRect &area, const QRegion &painted)
{
    const std::optional<Placement> here = placement(p, area);
    if (!here)
        return;
    if (!painted.intersects(area))
        return;
    // A partial repaint drops the picture only if it was kept for this very placement.
    if (!QRegion(area).subtracted(painted).isEmpty()) {
        if (*here == m_placement)
            clear();
        return;
    }
    const auto *image = static_cast<const QImage *>(p.paintEngine()->paintDevice());
    m_pixels = image->copy(here->pixels);
    m_pixels.setDevicePixelRatio(here->ratio);
    m_placement = *here;
}

bool UnderPicture::put(QPainter &p, const QRect &area) const
{
    if (m_pixels.isNull() || placement(p, area) != m_placement)
        return false;
    p.save();
    // The kept pixels already hold the blend, so they replace what is there; the default mode
    // would blend translucent ones again.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPointF(area.topLeft()), m_pixels);
    p.restore();
    return true;
}
