#pragma once

#include "settings/onboarding_step.h"

// Starts a new copy of the application at the onboarding step and ends this one once it
// started; when it cannot start, this copy keeps running.
void relaunchIntoOnboarding(OnboardingStep step);
