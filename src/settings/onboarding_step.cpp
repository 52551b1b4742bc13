/*
 * Converts guide steps to text and back. The reverse direction searches with the forward one, so
 * the switch is the single table of names.
 */
#include "settings/onboarding_step.h"

#include <array>

namespace {
// Has to list each enumerator: a step left out still gets a text from rawValue, but that text
// would no longer parse back.
constexpr std::array allSteps {OnboardingStep::Welcome, OnboardingStep::History, OnboardingStep::Screenshots,
    OnboardingStep::ScreenshotsOff, OnboardingStep::AutoPaste, OnboardingStep::Ready};
}

QString rawValue(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::Welcome:
        return QStringLiteral("welcome");
    case OnboardingStep::History:
        return QStringLiteral("history");
    case OnboardingStep::Screenshots:
        return QStringLiteral("screenshots");
    case OnboardingStep::ScreenshotsOff:
        return QStringLiteral("screenshotsOff");
    case OnboardingStep::AutoPaste:
        return QStringLiteral("autoPaste");
    case OnboardingStep::Ready:
        return QStringLiteral("ready");
    }
    return {};
}

std::optional<OnboardingStep> onboardingStepFromRawValue(const QString &raw)
{
    for (const OnboardingStep step : allSteps) {
        if (rawValue(step) == raw)
            return step;
    }
    return std::nullopt;
}
