#pragma once

#include "platform/alerts.h"
#include "platform/workspace.h"
#include "settings/onboarding_step.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class CanvasDocumentController;

// Start-up and shut-down of the application, in a fixed order.
class AppDelegate
{
public:
    AppDelegate();
    ~AppDelegate();

    // Before launching finishes. False when another copy runs: the alert was shown and
    // this process must end with status 0.
    bool willFinishLaunching();
    void didFinishLaunching(const QStringList &arguments);
    void willTerminate();

    // The names of the launch steps in the order they ran.
    const QStringList &completedSteps() const { return m_completedSteps; }

    // The alert for another running copy of either edition, if there is one. Without a tray it
    // sends the user to the launcher.
    static std::optional<AlertRequest> singleInstanceAlert(qint64 ownProcess, const QString &ownPath,
        const QList<RunningApplication> &running, bool trayShown = true, bool launcherEntry = true);
    // The step named after "-onboarding", when the argument is present.
    static std::optional<OnboardingStep> onboardingStepFromArguments(const QStringList &arguments);

private:
    bool ensureSingleInstance();
    static void removeLegacyState();
    void showOnboardingIfNeeded();
    void run(const char *name, const std::function<void()> &step);

    std::unique_ptr<CanvasDocumentController> m_documentController;
    QStringList m_completedSteps;
};
