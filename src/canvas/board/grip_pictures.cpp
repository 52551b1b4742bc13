#include "canvas/board/grip_pictures.h"

#include "canvas/board/item_grip.h"

#include <QPainter>
#include <cmath>

namespace {

// Device pixels kept around the glyph for the pen's width and its antialiased edge.
constexpr int margin = 2;

// The glyph's subpaths, each stroked alone onto `size` transparent pixels placed at `corner`.
QList<QImage> strokedApart(
    const QPainterPath &glyph, const QPen &pen, const QTransform &device, QPoint corner, QSize size)
{
    QList<QPainterPath> parts;
    for (int i = 0; i < glyph.elementCount(); ++i) {
        const QPainterPath::Element e = glyph.elementAt(i);
        if (e.isMoveTo())
            parts.append(QPainterPath(QPointF(e.x, e.y)));
        else
            parts.last().lineTo(e.x, e.y);
    }
    QList<QImage> pictures;
    for (const QPainterPath &part : std::as_const(parts)) {
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(device * QTransform::fromTranslate(-corner.x(), -corner.y()));
        painter.strokePath(part, pen);
        painter.end();
        pictures.append(picture);
    }
    return pictures;
}

// The parts as one picture, or none when they reach the same pixels or their neighbours:
// there the stroke blends twice (or as one shape), which one blit would not repeat.
QImage joined(const QList<QImage> &parts)
{
    if (parts.isEmpty())
        return {};
    QImage whole = parts.first();
    for (qsizetype p = 1; p < parts.size(); ++p) {
        const QImage &part = parts[p];
        for (int y = 0; y < part.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(part.constScanLine(y));
            for (int x = 0; x < part.width(); ++x) {
                if (line[x] == 0)
                    continue;
                for (int ny = std::max(0, y - 1); ny <= std::min(whole.height() - 1, y + 1); ++ny) {
                    const auto *near = reinterpret_cast<const QRgb *>(whole.constScanLine(ny));
                    for (int nx = std::max(0, x - 1); nx <= std::min(whole.width() - 1, x + 1); ++nx) {
                        if (near[nx] != 0)
                            return {};
                    }
                }
            }
        }
        for (int y = 0; y < part.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(part.constScanLine(y));
            auto *into = reinterpret_cast<QRgb *>(whole.scanLine(y));
            for (int x = 0; x < part.width(); ++x)
                into[x] |= line[x];
        }
    }
    return whole;
}

} // namespace

void GripPictures::paint(
    QPainter &painter, const QRectF &shown, double zoom, const QColor &colour, const QRectF &board)
{
    const QTransform device = painter.deviceTransform();
    const double scale = device.m11();
    const QPainterPath glyph = ItemGrip::glyph(shown, zoom);
    const QRectF reach = device.mapRect(glyph.boundingRect());
    const QPoint corner(int(std::floor(reach.left())) - margin, int(std::floor(reach.top())) - margin);
    const QRect area(
        corner, QPoint(int(std::ceil(reach.right())) + margin, int(std::ceil(reach.bottom())) + margin));
    // A blit is the stroke's own pixels only under a plain scale, blending as a stroke does, and
    // away from the board's edges (where a stroke is cut as a line, not as pixels).
    const bool plain = device.type() <= QTransform::TxScale && device.m22() == scale && scale > 0
        && painter.opacity() == 1 && painter.compositionMode() == QPainter::CompositionMode_SourceOver
        && device.mapRect(board).contains(QRectF(area.adjusted(-margin, -margin, margin, margin)));
    if (!plain) {
        ItemGrip::paint(painter, shown, zoom, colour);
        return;
    }
    const QPointF within = reach.topLeft() - QPointF(corner);
    const Key key {colour.rgba(), zoom, scale, within.x(), within.y()};
    auto found = m_pictures.constFind(key);
    if (found == m_pictures.cend()) {
        if (m_pictures.size() >= limit)
            m_pictures.clear();
        QImage picture = joined(strokedApart(glyph, ItemGrip::pen(colour), device, corner, area.size()));
        picture.setDevicePixelRatio(scale);
        found = m_pictures.insert(key, picture);
    }
    if (found->isNull()) {
        ItemGrip::paint(painter, shown, zoom, colour);
        return;
    }
    painter.drawImage(device.inverted().map(QPointF(corner)), *found);
}
