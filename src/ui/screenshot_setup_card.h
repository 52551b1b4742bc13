#pragma once

#include "ui/floating_panel.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <functional>

// The floating card that asks whether new screenshots should be copied automatically.
// It stores nothing; closing it in any way leaves everything as it was.
class ScreenshotSetupCard : public QObject
{
    Q_OBJECT
public:
    // The card's window goes with it, shown or not.
    ~ScreenshotSetupCard() override;

    FloatingPanel *window() const { return m_window; }

    // A missing folder is offered to be made rather than watched.
    void show(const QString &folderName, std::function<void()> onTurnOn, bool folderExists = true);
    // Safe when nothing is shown.
    void dismiss();

    // The card's origin in screen coordinates: centred, its top 12 % of the visible height
    // below the top of the visible area.
    static QPointF origin(const QRectF &visibleFrame);

private:
    QPointer<FloatingPanel> m_window;
};
