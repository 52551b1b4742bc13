/*
 * Starts the new copy first and quits only if that succeeded.
 */
#include "settings/relaunch_into_onboarding.h"

#include "platform/main_queue.h"
#include "platform/platform.h"
#include "platform/workspace.h"

void relaunchIntoOnboarding(OnboardingStep step)
{
    Workspace &workspace = *platform().workspace;
    if (!workspace.openNewInstance({QStringLiteral("-onboarding"), rawValue(step)}))
        return;
    // Queued, so the caller's click handling can return first.
    platform().mainQueue->async([] { platform().workspace->terminate(); });
}
