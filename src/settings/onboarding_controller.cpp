/*
 * Shows the guide in one floating window at a time and decides when it stays above other windows.
 * Each call to show() builds a new panel and view; the view reports its end through a callback to
 * finish(), which on the first completion opens a second window at the Ready step. While a known
 * settings application is in front, the window gives up its place on top, and it takes it back
 * once this application becomes active.
 */
#include "settings/onboarding_controller.h"

#include "platform/defaults.h"
#include "platform/platform.h"
#include "platform/window_states.h"
#include "settings/open_at_login.h"
#include "ui/floating_panel.h"
#include "ui/window_utils.h"

#include <QGuiApplication>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The window the window manager knows, made now when the widget was never shown.
QWindow *nativeWindow(QWidget *widget)
{
    // Called for its side effect: it creates the native window, without which windowHandle() can
    // return null.
    widget->winId();
    return widget->windowHandle();
}

void setFloating(QWidget *window, bool floating)
{
    // Does nothing without a window or on a platform without window state support, so callers need
    // not check.
    if (window && platform().windowStates)
        platform().windowStates->setAbove(nativeWindow(window), floating);
}

} // namespace

OnboardingController::OnboardingController(OnboardingServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

OnboardingController::~OnboardingController()
{
    // The panel has no parent, so it is deleted here; the view goes with it as its child.
    delete m_window;
}

std::optional<OnboardingStep> OnboardingController::shownStep() const
{
    if (!m_view)
        return std::nullopt;
    return m_view->state().step;
}

// Compares the whole identifier apart from case, so a longer name that merely contains an entry
// does not match.
bool OnboardingController::isSettingsApplication(const RunningApplication &app)
{
    static const QStringList settingsApplications {QStringLiteral("org.gnome.Settings"),
        QStringLiteral("gnome-control-center"), QStringLiteral("systemsettings"),
        QStringLiteral("org.kde.systemsettings"), QStringLiteral("xfce4-settings-manager"),
        QStringLiteral("cinnamon-settings"), QStringLiteral("mate-control-center")};
    // Window classes come capitalised ("Gnome-control-center").
    return settingsApplications.contains(app.bundleIdentifier, Qt::CaseInsensitive);
}

void OnboardingController::show(OnboardingStep step)
{
    // Nothing shows two guides: a window still on screen goes with its replacement. It is hidden at
    // once; deleting waits, as this may run from inside the old view's own callback.
    if (m_window) {
        m_window->hide();
        m_window->deleteLater();
    }

    auto *panel = new FloatingPanel();
    panel->setObjectName(QStringLiteral("Onboarding"));
    panel->setMovableByWindowBackground(true);
    // The guarded pointer turns the callback into a no-op if the controller is gone by then.
    auto *view = new OnboardingView(step, m_services, [self = QPointer(this)] {
        if (self)
            self->finish();
    });
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    panel->setWindowTitle(view->windowTitle());
    connect(view, &QWidget::windowTitleChanged, panel, &QWidget::setWindowTitle);
    panel->setFixedSize(OnboardingView::size);
    roundCorners(panel, OnboardingView::cornerRadius);
    centerOnMouseScreen(panel);

    // Chosen once per window. That is enough because afterAction() never moves to Ready; finish()
    // opens that step in a new window.
    if (step == OnboardingStep::Ready)
        panel->onCancel = [this] { closeApplyingLogin(); };
    else
        panel->onCancel = [this] { close(); };

    // Set before the window maps, so the window manager reads them with it.
    setFloating(panel, true);
    if (platform().windowStates)
        platform().windowStates->setOnAllDesktops(nativeWindow(panel), true);
    platform().workspace->activate();
    panel->show();
    panel->raise();
    panel->activateWindow();
    view->setFocus();

    m_window = panel;
    m_view = view;
    // Later windows reuse the first registration; observing again would run the handlers twice per
    // change.
    if (!m_observing)
        observeActivations();
}

void OnboardingController::observeActivations()
{
    m_observing = true;
    platform().workspace->observeActivation(
        this, [this](const std::optional<RunningApplication> &app) { settingsActivation(app); });
    // The frontmost-application layer never reports this application's own windows.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                applicationBecameActive();
        });
    }
}

void OnboardingController::finish()
{
    Defaults &defaults = *platform().defaults;
    // Read before the flag is set, or the Ready step would never show. The first finish finds it
    // unset and opens Ready; finishing that window finds it set and ends the guide.
    const bool wasDone = defaults.boolValue(OnboardingKeys::onboardingDone).value_or(false);
    defaults.setBool(OnboardingKeys::onboardingDone, true);
    if (m_window) {
        m_window->hide();
        // Deletion waits for the event loop because the view's own callback is what leads here.
        m_window->deleteLater();
    }
    m_window = nullptr;
    m_view = nullptr;
    if (!wasDone)
        show(OnboardingStep::Ready);
}

// Hides without marking the guide as done. The window and view are kept, so shownStep() still
// gives their step until show() replaces them or finish() clears them.
void OnboardingController::close()
{
    if (m_window)
        m_window->hide();
}

void OnboardingController::closeApplyingLogin()
{
    // Failures are not shown: the guide closes as usual.
    setOpenAtLogin(PendingOpenAtLogin::value());
    close();
}

// Other applications coming to the front change nothing, so the guide stays above them.
void OnboardingController::settingsActivation(const std::optional<RunningApplication> &app)
{
    if (!app || !m_window)
        return;
    if (isSettingsApplication(*app))
        setFloating(m_window, false);
}

// Also runs when no guide is open; setFloating() ignores the null window.
void OnboardingController::applicationBecameActive()
{
    setFloating(m_window, true);
}
