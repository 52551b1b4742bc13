#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

// The regions a widget and (unless told otherwise) the widgets inside it are asked to repaint,
// in the widget's coordinates.
class PaintRecorder : public QObject
{
public:
    enum class Children { Included, Left };
    explicit PaintRecorder(QWidget *widget, Children children = Children::Included)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
        if (children == Children::Included) {
            for (QWidget *child : widget->findChildren<QWidget *>())
                child->installEventFilter(this);
        }
    }
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const QPoint offset = static_cast<QWidget *>(watched)->mapTo(m_widget, QPoint());
            painted += static_cast<QPaintEvent *>(event)->region().translated(offset);
            ++paints;
        }
        return false;
    }

private:
    QWidget *m_widget;
};

// Runs the event loop until the recorded widget has been painted, within a deadline.
inline bool waitForPaint(const PaintRecorder &recorder)
{
    QElapsedTimer waited;
    waited.start();
    while (recorder.paints == 0 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return recorder.paints > 0;
}
