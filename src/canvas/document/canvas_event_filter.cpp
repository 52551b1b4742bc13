#include "canvas/document/canvas_event_filter.h"

#include "canvas/document/canvas_controller.h"
#include "canvas/document/canvas_window.h"
#include "platform/main_queue.h"
#include "platform/platform.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>

CanvasEventFilter::CanvasEventFilter(CanvasController *controller)
    : m_controller(controller)
{
    qApp->installEventFilter(this);
}

CanvasEventFilter::~CanvasEventFilter()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool CanvasEventFilter::isKeyTarget(QObject *watched) const
{
    // An open menu or popup takes every key it is given, whichever of its widgets has the focus;
    // the window beneath keeps its focus widget meanwhile and must not act on them.
    if (QApplication::activePopupWidget())
        return false;
    QWidget *focus = QApplication::focusWidget();
    return focus ? watched == focus : watched == QApplication::activeWindow();
}

bool CanvasEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Everything but these few types leaves at once: this runs for every event of the application.
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        if (!m_controller || !isKeyTarget(watched))
            return false;
        const bool override = event->type() == QEvent::ShortcutOverride;
        const bool consumed = m_controller->handleKey(*static_cast<QKeyEvent *>(event), !override);
        // Accepting the override keeps menu shortcuts from taking a key the canvas consumes.
        if (override && consumed)
            event->accept();
        return consumed;
    }
    case QEvent::Wheel:
        // Only the first widget a wheel reaches sees it spontaneous; its parents get copies.
        if (!m_controller || !watched->isWidgetType() || !event->spontaneous())
            return false;
        return m_controller->handleScroll(
            static_cast<QWidget *>(watched), *static_cast<QWheelEvent *>(event));
    case QEvent::InputMethod:
        if (watched->isWidgetType())
            m_composing = !static_cast<QInputMethodEvent *>(event)->preeditString().isEmpty();
        return false;
    case QEvent::FocusOut:
        if (watched == QApplication::focusWidget() || !QApplication::focusWidget())
            m_composing = false;
        return false;
    case QEvent::WindowActivate:
        if (auto *window = qobject_cast<CanvasWindow *>(watched); window && m_controller)
            m_controller->windowBecameKey(window);
        return false;
    case QEvent::Close:
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
            QPointer<CanvasController> controller = m_controller;
            platform().mainQueue->async([controller] {
                if (controller)
                    controller->updateActivationPolicy();
            });
        }
        return false;
    default:
        return false;
    }
}
