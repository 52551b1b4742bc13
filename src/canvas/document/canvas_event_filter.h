#pragma once

#include <QObject>
#include <QPointer>

class CanvasController;

// The one application-wide watch of the canvas windows: keys and wheels become canvas
// commands, windows becoming active or closing update the window manager. Each event is
// judged once: keys at the focused widget, wheels at the widget they first reach.
class CanvasEventFilter : public QObject
{
public:
    explicit CanvasEventFilter(CanvasController *controller);
    ~CanvasEventFilter() override;

    bool composing() const { return m_composing; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isKeyTarget(QObject *watched) const;

    QPointer<CanvasController> m_controller;
    bool m_composing = false;
};
