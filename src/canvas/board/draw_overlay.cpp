/*
 * Turns a left-button drag into ink on the canvas, or erases ink along it. Press, move and release
 * share one point list: pointerAt converts each position to canvas units and appends it,
 * paintEvent previews the list as a smoothed line, and the release empties it and passes the
 * points to the store. With the eraser the list stays empty, since each position goes straight to
 * the store.
 */
#include "canvas/board/draw_overlay.h"

#include "canvas/board/canvas_viewport.h"
#include "canvas/model/canvas_colors.h"
#include "canvas/model/canvas_store.h"
#include "canvas/model/stroke_geometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

// A ring with its hot spot in the middle, as wide as the eraser reaches.
QCursor DrawOverlay::eraserCursor()
{
    // With a radius of 10 the picture is 24 pixels square: a ring 20 across, plus 2 on each side
    // so the pen's outer half is not cut off. The hot spot is then (12, 12).
    const int side = int(2 * DrawOverlay::eraseRadius + 4);
    QPixmap ring(side, side);
    ring.fill(Qt::transparent);
    QPainter painter(&ring);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(2, 2, side - 4, side - 4);
    // The wider black ring under the narrower white one leaves dark edges, so the cursor shows on
    // both light and dark content.
    painter.setPen(QPen(Qt::black, 2.5));
    painter.drawEllipse(circle);
    painter.setPen(QPen(Qt::white, 1.2));
    painter.drawEllipse(circle);
    painter.end();
    return QCursor(ring, side / 2, side / 2);
}

DrawOverlay::DrawOverlay(CanvasStore *store, CanvasViewport *viewport, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_viewport(viewport)
{
    setAttribute(Qt::WA_NoSystemBackground);
    // Moves now arrive without a button held too, which is why mouseMoveEvent checks m_drawing.
    setMouseTracking(true);
    updateCursor();
    connect(viewport, &CanvasViewport::changed, this, [this] {
        updateCursor();
        update();
    });
}

void DrawOverlay::updateCursor()
{
    if (m_viewport && m_viewport->drawTool() == CanvasViewport::DrawTool::Eraser)
        setCursor(eraserCursor());
    else
        setCursor(Qt::CrossCursor);
}

void DrawOverlay::pointerAt(QPointF point)
{
    if (!m_viewport || !m_store || !m_viewport->drawTool())
        return;
    const QPointF canvas = m_viewport->view().toCanvas(point);
    if (*m_viewport->drawTool() == CanvasViewport::DrawTool::Eraser) {
        // The radius is in screen pixels and the store works in canvas units: at zoom 2, 10 pixels
        // cover 5 units.
        m_store->eraseInk(canvas, eraseRadius / m_viewport->zoom());
        return;
    }
    m_points.append(canvas);
    update();
}

void DrawOverlay::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_drawing = true;
    m_points.clear();
    // The press itself counts as the first point, so a click without a move still erases or yields
    // a one-point stroke.
    pointerAt(event->position());
}

void DrawOverlay::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drawing)
        pointerAt(event->position());
}

void DrawOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_drawing || event->button() != Qt::LeftButton)
        return;
    m_drawing = false;
    // The list is emptied before the checks below, so the preview goes away even when nothing is
    // stored.
    const QList<QPointF> points = std::exchange(m_points, {});
    update();
    if (!m_viewport || !m_store || !m_viewport->drawTool()
        || *m_viewport->drawTool() == CanvasViewport::DrawTool::Eraser)
        return;
    const bool highlighter = *m_viewport->drawTool() == CanvasViewport::DrawTool::Highlighter;
    // The width is passed unscaled, in canvas units; only the preview multiplies it by the zoom.
    m_store->addInk(points, highlighter,
        highlighter ? m_viewport->highlighterColor() : m_viewport->penColor(), m_viewport->strokeWidth());
}

void DrawOverlay::paintEvent(QPaintEvent *)
{
    if (m_points.isEmpty() || !m_viewport || !m_viewport->drawTool())
        return;
    const bool highlighter = *m_viewport->drawTool() == CanvasViewport::DrawTool::Highlighter;
    QList<QPointF> onBoard;
    onBoard.reserve(m_points.size());
    // The points are mapped with the view as it is at this paint, so the stroke follows a pan or
    // zoom made during the drag.
    const ViewState view = m_viewport->view();
    for (const QPointF &point : std::as_const(m_points))
        onBoard.append(view.toView(point));
    QPainterPath path;
    addSmoothStroke(path, onBoard);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(textColor(highlighter ? m_viewport->highlighterColor() : m_viewport->penColor(), highlighter),
        m_viewport->strokeWidth() * view.zoom, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.strokePath(path, pen);
}
