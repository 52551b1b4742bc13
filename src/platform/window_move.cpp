/*
 * Moves a window with the pointer or resizes it, asking the window system first. When start gets
 * no system move, it creates a PointerFollower, which watches the application's mouse events,
 * moves the window by a fixed offset and deletes itself on release. A refused resize has no such
 * substitute.
 */
#include "platform/window_move.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// Follows the pointer from the press until the release; then removes itself.
class PointerFollower : public QObject
{
public:
    // The offset keeps the grabbed point under the pointer: a press at (500, 300) on a window at
    // (400, 250) gives (100, 50), so a pointer at (520, 310) puts the window at (420, 260).
    PointerFollower(QWidget *window, QPointF globalPress)
        : QObject(window)
        , m_window(window)
        , m_offset(globalPress - QPointF(window->pos()))
    {
        // Filtering the whole application catches moves whichever of its widgets receives them.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (!m_window) {
            deleteLater();
            return false;
        }
        if (event->type() == QEvent::MouseMove) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            m_window->move((mouse->globalPosition() - m_offset).toPoint());
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            qApp->removeEventFilter(this);
            deleteLater();
        }
        // The release is passed on, so the pressed widget still gets it.
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QPointF m_offset;
};

} // namespace

namespace WindowMove {

void start(QWidget *window, QPointF globalPress)
{
    if (!window)
        return;
    QWindow *handle = window->windowHandle();
    if (handle && handle->startSystemMove())
        return;
    new PointerFollower(window, globalPress);
}

bool pastDragThreshold(QPointF globalPress, QPointF globalNow)
{
    // Horizontal and vertical distance add up: 6 right and 4 down count as 10, and reaching the
    // limit exactly is enough.
    return (globalNow - globalPress).manhattanLength() >= QApplication::startDragDistance();
}

bool startResize(QWidget *window, Qt::Edges edges)
{
    QWindow *handle = window ? window->windowHandle() : nullptr;
    return handle && handle->startSystemResize(edges);
}

} // namespace WindowMove
