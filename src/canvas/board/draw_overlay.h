#pragma once

#include <QCursor>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QWidget>

class CanvasStore;
class CanvasViewport;

// While a draw tool is chosen: a transparent layer over the whole board that turns one drag
// into one sketch item, or erases sketches under the pointer. Points become canvas units as
// they arrive, so zooming or panning in the middle of a stroke does not move its start.
class DrawOverlay : public QWidget
{
    Q_OBJECT
public:
    // Erasing reaches this far on screen at every zoom.
    static constexpr double eraseRadius = 10;
    // The cursor of every eraser on the board.
    static QCursor eraserCursor();

    DrawOverlay(CanvasStore *store, CanvasViewport *viewport, QWidget *parent = nullptr);

    // The stroke being drawn, in canvas units.
    const QList<QPointF> &points() const { return m_points; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void pointerAt(QPointF point);
    void updateCursor();

    QPointer<CanvasStore> m_store;
    QPointer<CanvasViewport> m_viewport;
    QList<QPointF> m_points;
    bool m_drawing = false;
};
