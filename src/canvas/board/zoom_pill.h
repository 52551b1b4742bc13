#pragma once

#include <QPointer>
#include <QWidget>

class CanvasViewport;
class QAbstractButton;

// "100%": the zoom as a whole percentage, halves rounded up.
QString zoomPercentText(double zoom);

// The zoom pill's actions: none animates, records an undo step or leaves picture zoom; each
// snaps the zoom and saves the view into "board.json".
void zoomPillOut(CanvasViewport &viewport);
void zoomPillIn(CanvasViewport &viewport);
void zoomPillActualSize(CanvasViewport &viewport);

// The zoom pill's row: minus, the percentage (which resets to 100%) and plus.
class ZoomPill : public QWidget
{
    Q_OBJECT
public:
    static constexpr double factor = 1.25;

    explicit ZoomPill(CanvasViewport *viewport, QWidget *parent = nullptr);

    QAbstractButton *zoomOutButton() const { return m_out; }
    QAbstractButton *percentButton() const { return m_percent; }
    QAbstractButton *zoomInButton() const { return m_in; }

private:
    QPointer<CanvasViewport> m_viewport;
    QAbstractButton *m_out = nullptr;
    QAbstractButton *m_percent = nullptr;
    QAbstractButton *m_in = nullptr;
};
