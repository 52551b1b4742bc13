/*
 * Runs as a chain of delayed steps on the main queue that pass an attempt number along.
 * openSettingsInFront switches the policy and calls the caller's function, then findAndRaise looks
 * for the window up to eleven times, 0.1 s apart. A window that is found stays above the others
 * while reactivate keeps asking for activation, and its close event ends the regular policy. The
 * one state shared between raises is the current close observer.
 */
#include "settings/settings_raiser.h"

#include "platform/main_queue.h"
#include "platform/platform.h"
#include "platform/window_focus.h"
#include "platform/window_states.h"
#include "platform/workspace.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// The window the window manager knows, made now when the widget was never shown.
QWindow *nativeWindow(QWidget *widget)
{
    widget->winId();
    return widget->windowHandle();
}

void restoreAccessoryPolicy()
{
    platform().workspace->setActivationPolicy(ActivationPolicy::Accessory);
}

// Watches one settings window for closing; a new raise replaces it.
class CloseObserver : public QObject
{
public:
    explicit CloseObserver(QWidget *window)
        : QObject(window)
    {
        setObjectName(QStringLiteral("settingsCloseObserver"));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            restoreAccessoryPolicy();
        // False passes every event on, so the window still handles its own closing.
        return false;
    }
};

QPointer<CloseObserver> &closeObserver()
{
    // The observer is a child of its window and dies with it. The QPointer then turns null, so
    // deleting through it later does nothing.
    static QPointer<CloseObserver> observer;
    return observer;
}

void bringForward(QWidget *window)
{
    platform().workspace->activate();
    window->show();
    window->raise();
    window->activateWindow();
    if (platform().windowFocus)
        platform().windowFocus->requestFocus(window->winId());
}

void setFloating(QWidget *window, bool floating)
{
    if (platform().windowStates)
        platform().windowStates->setAbove(nativeWindow(window), floating);
}

// Attempts 0 to 7 bring the window forward again; attempt 8 only lowers it to the normal level and
// ends the chain, about 2.25 s after the raise. The chain ends earlier once the application is
// active with this window in front, or once the window is gone.
void reactivate(QPointer<QWidget> window, int attempt)
{
    if (!window)
        return;
    if (attempt >= SettingsRaiser::reactivations
        || (platform().workspace->isActive() && QApplication::activeWindow() == window)) {
        setFloating(window, false);
        return;
    }
    bringForward(window);
    platform().mainQueue->asyncAfter(
        SettingsRaiser::reactivationDelay, [window, attempt] { reactivate(window, attempt + 1); });
}

void findAndRaise(int attempt)
{
    QWidget *window = SettingsRaiser::findSettingsWindow();
    if (!window) {
        if (attempt < SettingsRaiser::lastLook)
            SettingsRaiser::raiseSettingsWindow(attempt + 1);
        else
            // Nothing will close, so nothing else would end the regular policy.
            restoreAccessoryPolicy();
        return;
    }
    setFloating(window, true);
    if (platform().windowStates)
        platform().windowStates->moveToCurrentDesktop(nativeWindow(window));
    bringForward(window);
    const QPointer<QWidget> weak(window);
    platform().mainQueue->asyncAfter(SettingsRaiser::reactivationDelay, [weak] { reactivate(weak, 0); });
    // Deleting the former observer also removes its event filter, so a window raised twice is
    // watched by one observer.
    delete closeObserver();
    closeObserver() = new CloseObserver(window);
}

} // namespace

QWidget *SettingsRaiser::findSettingsWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName().contains(QLatin1String("Settings")))
            return window;
    }
    return nullptr;
}

void SettingsRaiser::raiseSettingsWindow(int attempt)
{
    platform().mainQueue->asyncAfter(lookDelay, [attempt] { findAndRaise(attempt); });
}

void SettingsRaiser::openSettingsInFront(const std::function<void()> &showWindow)
{
    platform().workspace->setActivationPolicy(ActivationPolicy::Regular);
    platform().workspace->activate();
    if (showWindow)
        showWindow();
    raiseSettingsWindow(0);
}
