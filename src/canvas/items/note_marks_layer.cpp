#include "canvas/items/note_marks_layer.h"

#include "canvas/model/canvas_colors.h"
#include "canvas/model/stroke_geometry.h"

#include <QMultiHash>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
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

size_t hashOf(const NoteMark &mark)
{
    return qHashRange(mark.points.cbegin(), mark.points.cend(), qHash(mark.color));
}

} // namespace

void NoteMarksLayer::draw(QPainter &painter, const QRectF &note, const QList<NoteMark> &marks,
    const QColor &ink, double zoom, const QRectF &only)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (const NoteMark &mark : marks) {
        if (!only.isNull() && !bounds(mark, note, zoom).intersects(only))
            continue;
        // Pairs from the start; an odd last number is dropped and fewer than two points draw nothing.
        const QPainterPath path = InkShape {{mark.points}}.path(note);
        painter.strokePath(
            path, markPen(inkColor(mark.color, ink), mark.width * zoom, mark.highlighter.value_or(false)));
    }
    painter.restore();
}

QRectF NoteMarksLayer::bounds(const NoteMark &mark, const QRectF &note, double zoom)
{
    if (mark.points.size() < 4)
        return {};
    double left = mark.points[0];
    double right = left;
    double top = mark.points[1];
    double bottom = top;
    for (qsizetype i = 2; i + 1 < mark.points.size(); i += 2) {
        left = std::min(left, mark.points[i]);
        right = std::max(right, mark.points[i]);
        top = std::min(top, mark.points[i + 1]);
        bottom = std::max(bottom, mark.points[i + 1]);
    }
    // Half the stroke beyond the path, and a point more for the antialiased edge. The smoothed
    // path runs through midpoints with the points as controls, so it stays within their bounds.
    const double reach = mark.width * zoom / 2 + 1;
    return QRectF(QPointF(note.left() + left * note.width(), note.top() + top * note.height()),
        QPointF(note.left() + right * note.width(), note.top() + bottom * note.height()))
        .adjusted(-reach, -reach, reach, reach);
}

QRectF NoteMarksLayer::changedArea(
    const QList<NoteMark> &before, const QList<NoteMark> &after, const QRectF &note, double zoom)
{
    // Marks in common keep their order, so a list unchanged at both ends changed only between.
    qsizetype head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < after.size() - head
        && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    // Between them, a mark found in both lists lies where it lay; only the others need drawing.
    const QList<NoteMark> oldMiddle = before.mid(head, before.size() - head - tail);
    const QList<NoteMark> newMiddle = after.mid(head, after.size() - head - tail);
    const auto missing = [](const QList<NoteMark> &marks, const QList<NoteMark> &from) {
        QMultiHash<size_t, const NoteMark *> present;
        for (const NoteMark &mark : from)
            present.insert(hashOf(mark), &mark);
        // Each mark of `from` matches once, so a doubled mark that lost a copy counts as changed.
        QList<const NoteMark *> absent;
        for (const NoteMark &mark : marks) {
            auto [first, last] = present.equal_range(hashOf(mark));
            const auto match
                = std::find_if(first, last, [&mark](const NoteMark *other) { return *other == mark; });
            if (match == last)
                absent.append(&mark);
            else
                present.erase(match);
        }
        return absent;
    };
    QRectF area;
    for (const NoteMark *mark : missing(oldMiddle, newMiddle) + missing(newMiddle, oldMiddle))
        area |= bounds(*mark, note, zoom);
    return area;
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
    m_note = note.size();
    if (m_image.isNull() || !key.sameCanvas(m_key)) {
        m_key = std::move(key);
        m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        redraw(m_image.rect(), {});
    } else if (key.marks != m_key.marks) {
        const QRectF area = changedArea(m_key.marks, key.marks, QRectF(QPointF(0, 0), note.size()), zoom);
        m_key = std::move(key);
        // Whole device pixels, so that what is drawn again matches what a whole picture would hold.
        const QRect pixels = QRectF(area.topLeft() * pixelRatio, area.size() * pixelRatio)
                                 .toAlignedRect()
                                 .intersected(m_image.rect());
        if (!pixels.isEmpty())
            redraw(
                pixels, QRectF(QPointF(pixels.topLeft()) / pixelRatio, QSizeF(pixels.size()) / pixelRatio));
    }
    // At whole device pixels, so the picture is never resampled.
    const QPointF at = painter.transform().map(note.topLeft());
    painter.save();
    painter.resetTransform();
    painter.drawImage(QPointF(std::round(at.x()), std::round(at.y())), m_image);
    painter.restore();
}

bool NoteMarksLayer::Key::sameCanvas(const Key &other) const
{
    return size == other.size && zoom == other.zoom && pixelRatio == other.pixelRatio && ink == other.ink;
}

void NoteMarksLayer::redraw(const QRect &pixels, const QRectF &only)
{
    QPainter layer(&m_image);
    layer.setCompositionMode(QPainter::CompositionMode_Source);
    layer.fillRect(pixels, Qt::transparent);
    layer.setCompositionMode(QPainter::CompositionMode_SourceOver);
    layer.setClipRect(pixels);
    layer.scale(m_key.pixelRatio, m_key.pixelRatio);
    draw(layer, QRectF(QPointF(0, 0), m_note), m_key.marks, m_key.ink, m_key.zoom, only);
    m_lastRedrawn = pixels;
    ++m_renderings;
}
