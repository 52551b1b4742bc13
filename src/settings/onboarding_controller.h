#pragma once

#include "platform/workspace.h"
#include "settings/onboarding_step.h"
#include "settings/onboarding_view.h"

#include <QObject>
#include <QPointer>
#include <optional>

#include "ui/floating_panel.h"

// Owns the first-run guide's window: shows it at a step, ends it, and lowers it while the
// desktop's settings application is in front.
class OnboardingController : public QObject
{
    Q_OBJECT
public:
    explicit OnboardingController(OnboardingServices services = {}, QObject *parent = nullptr);
    ~OnboardingController() override;

    // The window shown last; a window closed with Escape stays here, hidden.
    FloatingPanel *window() const { return m_window; }
    OnboardingView *view() const { return m_view; }
    std::optional<OnboardingStep> shownStep() const;

    // A new window on every call, replacing the previous one.
    void show(OnboardingStep step);
    // Completing the guide: the first time also opens the last step once more.
    void finish();
    // The two Escape actions.
    void close();
    void closeApplyingLogin();
    void settingsActivation(const std::optional<RunningApplication> &app);
    void applicationBecameActive();

    // The desktop's settings application, by desktop id or window class.
    static bool isSettingsApplication(const RunningApplication &app);

private:
    void observeActivations();

    OnboardingServices m_services;
    QPointer<FloatingPanel> m_window;
    QPointer<OnboardingView> m_view;
    bool m_observing = false;
};

namespace OnboardingKeys {
inline const QString onboardingDone = QStringLiteral("onboardingDone");
}
