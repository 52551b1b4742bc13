#include "ui/floating_panel.h"

#include "platform/platform.h"
#include "platform/window_focus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

FloatingPanel::FloatingPanel(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

bool FloatingPanel::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        // The toolkit reports the keyboard lost also on word of an earlier showing's loss that
        // comes after this showing began, and while a grab borrows the keyboard: the window
        // system says whether this showing lost it.
        const WindowFocus *focus = platform().windowFocus;
        const KeyboardHold hold = focus ? focus->keyboardHold(windowHandle()) : KeyboardHold::Unknown;
        if (hold == KeyboardHold::Unknown || hold == KeyboardHold::Lost)
            Q_EMIT resignedKey();
    }
    return QWidget::event(event);
}

void FloatingPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous one is the window system showing it again, within the same showing.
    if (event->spontaneous() || !platform().windowFocus)
        return;
    QPointer<FloatingPanel> self(this);
    platform().windowFocus->beginShowing(windowHandle(), [self] {
        if (self)
            self->keyboardTaken();
    });
}

void FloatingPanel::keyboardTaken()
{
    // Shown again right after a hide, the window can still be the toolkit's focus window while no
    // widget is active: the toolkit then reads the window system's focus-in as no change, and
    // leaving the window would not count. Recorded here, when the keyboard has come, a loss the
    // earlier showing left on its way cannot undo it.
    if (isVisible() && QGuiApplication::focusWindow() == windowHandle() && !isActiveWindow())
        QApplication::setActiveWindow(this);
}

void FloatingPanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && onCancel) {
        onCancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FloatingPanel::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    Q_EMIT moved();
}

void FloatingPanel::mousePressEvent(QMouseEvent *event)
{
    if (!m_movableByBackground || event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The window manager moves the window when it can; otherwise we follow the pointer.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_dragOffset = event->globalPosition() - QPointF(pos());
}

void FloatingPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragOffset)
        return QWidget::mouseMoveEvent(event);
    move((event->globalPosition() - *m_dragOffset).toPoint());
}

void FloatingPanel::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragOffset.reset();
    QWidget::mouseReleaseEvent(event);
}
