#include "ui/floating_panel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

FloatingPanel::FloatingPanel(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

bool FloatingPanel::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate)
        Q_EMIT resignedKey();
    return QWidget::event(event);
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
