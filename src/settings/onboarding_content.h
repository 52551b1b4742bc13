#pragma once

#include "settings/onboarding_step.h"

#include <QList>
#include <QString>
#include <optional>

// What the guide's window holds besides the step: everything its texts and buttons follow.
struct OnboardingState
{
    OnboardingStep step = OnboardingStep::Welcome;
    bool openAtLogin = true;
    int screenshotTries = 0;
    bool autoPasteOn = false;
    bool openedSettings = false;
    // Whether anything the user does while the program runs can turn auto paste on; where it
    // cannot, the step offers no settings to open.
    bool trustCanChange = true;
    // An X11 session, where auto paste is off only because the server lacks XTEST.
    bool x11Session = false;
    // The desktop's screenshot folder is there; the screenshots step offers to make it if not.
    bool screenshotFolderExists = true;
    // Why copying did not turn on, told on the step that says it is off.
    QString screenshotProblem;
    // The desktop shows tray icons; without them the texts send the user to the launcher.
    bool trayShown = true;
    // The app launcher lists the program with its menu; without it the texts name the commands.
    bool launcherEntry = true;

    bool operator==(const OnboardingState &) const = default;
};

enum class OnboardingAction {
    GetStarted,
    Back,
    ContinueToScreenshots,
    NotNow,
    TurnOn,
    CreateFolder,
    TryAgain,
    OpenFileManager,
    ContinueToAutoPaste,
    Skip,
    TurnedItOn,
    OpenSettings,
    Done,
    StartUsing,
};

struct OnboardingButton
{
    QString title;
    bool primary = false;
    OnboardingAction action = OnboardingAction::Done;

    bool operator==(const OnboardingButton &) const = default;
};

// The shortcuts as a person reads them.
struct OnboardingShortcuts
{
    QString history;
    QString canvas;
};

namespace OnboardingContent {

QString title(const OnboardingState &state, const OnboardingShortcuts &shortcuts);
QString body(const OnboardingState &state, const OnboardingShortcuts &shortcuts);
// Whether the body is Markdown rather than plain text.
bool bodyIsMarkdown(const OnboardingState &state);
// The Markdown with the spaces inside each bold run made unbreakable: a button's name
// ("**Turn On**") is never split across lines.
QString withBoldRunsWhole(const QString &markdown);
// Left to right; the "Open at login" checkbox of the last step is not among them.
QList<OnboardingButton> buttons(const OnboardingState &state);

// 1 to 4: the dot of the page indicator that is long.
int pagePosition(OnboardingStep step);
QString pageLabel(OnboardingStep step);
bool pageIndicatorShown(OnboardingStep step);

// The step after a move inside the window; the same step for actions that do not move.
// turnedOn is what turning screenshot copying on reported; problem says why it did not.
OnboardingState afterAction(
    OnboardingState state, OnboardingAction action, bool turnedOn = false, const QString &problem = {});

// Why copying could not turn on for the folder: making it failed with creationError, or it is
// there but cannot be watched.
QString turnOnProblem(const QString &folder, const std::optional<QString> &creationError);

// Where the file manager opens when screenshot copying could not turn on: the screenshot
// folder, or the nearest folder above it that exists.
QString folderToShow(const QString &folder);

} // namespace OnboardingContent
