/*
 * Names the guide's steps and declares their conversion to and from text.
 */
#pragma once

#include <QString>
#include <optional>

enum class OnboardingStep { Welcome, History, Screenshots, ScreenshotsOff, AutoPaste, Ready };

QString rawValue(OnboardingStep step);
// Exact, case-sensitive.
std::optional<OnboardingStep> onboardingStepFromRawValue(const QString &raw);
