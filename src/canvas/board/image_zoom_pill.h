#pragma once

#include <QPointer>
#include <QWidget>

class CanvasViewport;
class QAbstractButton;
class QLabel;

// The small pill below a zoomed picture: previous, "k of n", next, and Back to the canvas.
class ImageZoomPill : public QWidget
{
    Q_OBJECT
public:
    // Where the zoomed picture stands among the pictures in reading order; the first when it
    // is no longer among them.
    struct Position
    {
        int index = 0;
        int count = 0;

        bool operator==(const Position &) const = default;
        bool hasPrevious() const { return index > 0; }
        bool hasNext() const { return index < count - 1; }
    };
    static Position positionOf(const CanvasViewport &viewport);

    explicit ImageZoomPill(CanvasViewport *viewport, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent *event) override;

private:
    void refresh();

    QPointer<CanvasViewport> m_viewport;
    QAbstractButton *m_previous = nullptr;
    QLabel *m_counter = nullptr;
    QAbstractButton *m_next = nullptr;
    QAbstractButton *m_back = nullptr;
};
