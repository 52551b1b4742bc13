#include "canvas/items/note_marks_layer.h"

#include "canvas/model/canvas_colors.h"
#include "canvas/model/stroke_geometry.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr double highlighterOpacity = 0.38;

QPen markPen(const QColor &color, double width, bool highlighter)
{
    QPen pen(withOpacity(color, highlighter ? highlighterOpacity : color.alphaF()), width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setMiterLimit(10);
    return pen;
}

} // namespace

void NoteMarksLayer::draw(
    QPainter &painter, const QRectF &note, const QList<NoteMark> &marks, const QColor &ink, double zoom)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (const NoteMark &mark : marks) {
        // Pairs from the start; an odd last number is dropped and fewer than two points draw nothing.
        const QPainterPath path = InkShape {{mark.points}}.path(note);
        painter.strokePath(
            path, markPen(inkColor(mark.color, ink), mark.width * zoom, mark.highlighter.value_or(false)));
    }
    painter.restore();
}

void NoteMarksLayer::drawStroke(QPainter &painter, const QRectF &note, const QList<QPointF> &points,
    const QColor &color, double width, bool highlighter, double zoom)
{
    QList<QPointF> shown;
    shown.reserve(points.size());
    for (const QPointF &p : points)
        shown.append(QPointF(note.left() + p.x() * note.width(), note.top() + p.y() * note.height()));
    QPainterPath path;
    addSmoothStroke(path, shown);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(path, markPen(color, width * zoom, highlighter));
    painter.restore();
}

void NoteMarksLayer::paint(QPainter &painter, const QRectF &note, const QList<NoteMark> &marks,
    const QColor &ink, double zoom, double pixelRatio)
{
    if (marks.isEmpty())
        return;
    const QSize size(int(std::ceil(note.width() * pixelRatio)), int(std::ceil(note.height() * pixelRatio)));
    if (size.isEmpty())
        return;
    Key key {size, zoom, pixelRatio, ink, marks};
    if (!(key == m_key) || m_image.isNull()) {
        m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_image.fill(Qt::transparent);
        QPainter layer(&m_image);
        layer.scale(pixelRatio, pixelRatio);
        draw(layer, QRectF(QPointF(0, 0), note.size()), marks, ink, zoom);
        m_key = std::move(key);
        ++m_renderings;
    }
    // At whole device pixels, so the picture is never resampled.
    const QPointF at = painter.transform().map(note.topLeft());
    painter.save();
    painter.resetTransform();
    painter.drawImage(QPointF(std::round(at.x()), std::round(at.y())), m_image);
    painter.restore();
}
