#pragma once

#include "settings/onboarding_step.h"

#include <QPointer>
#include <QWidget>
#include <optional>

// The first-run window, shown at a named step.
class OnboardingController
{
public:
    QWidget *window() const { return m_window; }
    std::optional<OnboardingStep> shownStep() const { return m_step; }

    // A new window on every call, replacing the previous one.
    void show(OnboardingStep step);

private:
    QPointer<QWidget> m_window;
    std::optional<OnboardingStep> m_step;
};

namespace OnboardingKeys {
inline const QString onboardingDone = QStringLiteral("onboardingDone");
}
