#pragma once

#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <optional>

class CanvasStore;
class CanvasViewport;

// What the empty board does with a tap, its menu, a pan drag and a pinch. Pan and pinch change
// the view live and save it to the board settings once, when they end.
class BoardGestures
{
public:
    BoardGestures(CanvasStore *store, CanvasViewport *viewport);

    // `point` in board points.
    void boardTapped(QPointF point);
    QString boardMenuTitle() const;
    void toggleFocusFromMenu();

    void panChanged(QSizeF translation);
    void panEnded();
    bool panning() const { return m_panStart.has_value(); }

    // `magnification` since the pinch began; `anchor` where it began, in board points.
    void pinchChanged(double magnification, QPointF anchor);
    void pinchEnded();
    bool pinching() const { return m_pinchStart.has_value(); }

private:
    void commitView();

    QPointer<CanvasStore> m_store;
    QPointer<CanvasViewport> m_viewport;
    std::optional<QSizeF> m_panStart;
    std::optional<double> m_pinchStart;
};
