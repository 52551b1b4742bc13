/*
 * Decides what the guide says and offers at each step, without touching any widget. The texts and
 * buttons are computed from a state value; a pressed button's action goes through afterAction(),
 * which returns the next state to compute them from again. Effects such as opening settings or
 * creating a folder are left to the caller, which passes in how turning on went. Two helpers at
 * the end look at the file system to explain a failure and to find a folder that can be opened.
 */
#include "settings/onboarding_content.h"

#include "history/key_chord_text.h"
#include "platform/key_positions.h"
#include "ui/launcher_texts.h"

#include <QDir>
#include <QFileInfo>

using namespace OnboardingContent;

QString OnboardingContent::title(const OnboardingState &state, const OnboardingShortcuts &shortcuts)
{
    // The switch has no default, so compilers that check enum switches can warn about a step left
    // out. The empty string after it is for values outside the enum.
    switch (state.step) {
    case OnboardingStep::Welcome:
        return QStringLiteral("Everything you copy, one key away");
    case OnboardingStep::History:
        return QStringLiteral("Press ") + shortcuts.history + QStringLiteral(" to see your history");
    case OnboardingStep::Screenshots:
        return QStringLiteral("Copy screenshots instantly");
    case OnboardingStep::ScreenshotsOff:
        return QStringLiteral("Screenshots are off");
    case OnboardingStep::AutoPaste:
        return state.autoPasteOn ? QStringLiteral("Auto paste is on") : QStringLiteral("Paste with one key");
    case OnboardingStep::Ready:
        return QStringLiteral("You're all set");
    }
    return {};
}

QString OnboardingContent::body(const OnboardingState &state, const OnboardingShortcuts &shortcuts)
{
    switch (state.step) {
    case OnboardingStep::Welcome:
        return QStringLiteral(
            "Tavelko keeps the text, links and screenshots you copy, so you can paste them again anytime.");
    case OnboardingStep::History:
        return QStringLiteral(
            "Pick anything to paste it. Pin the things you use often, and they stay forever.");
    case OnboardingStep::Screenshots:
        // Both texts of this step carry bold marks, and each names the button that buttons()
        // offers for the same folder state. Change them together.
        if (!state.screenshotFolderExists)
            return QStringLiteral("Every new screenshot goes straight to your clipboard. Their folder isn't "
                                  "there yet: click **Create Folder** to make it.");
        return QStringLiteral(
            "Every new screenshot goes straight to your clipboard. Just click **Turn On**.");
    case OnboardingStep::ScreenshotsOff: {
        const QString off
            = QStringLiteral(
                  "New screenshots won't copy on their own. Everything else you copy still works. ")
            + (state.trayShown ? QStringLiteral("You can turn it on anytime from the tray.")
                               : QStringLiteral("You can turn it on anytime in Settings: ")
                        + LauncherTexts::openSettings(state.launcherEntry) + QLatin1Char('.'));
        // The reason for a failure comes first, then the general text. This step counts as plain
        // text in bodyIsMarkdown(), so a folder name with asterisks or underscores in the reason
        // is not meant to be read as formatting.
        return state.screenshotProblem.isEmpty() ? off : state.screenshotProblem + QLatin1Char(' ') + off;
    }
    case OnboardingStep::AutoPaste: {
        // This text is plain, while the two below it are Markdown; bodyIsMarkdown() tests the same
        // flag and must stay in step.
        if (state.autoPasteOn)
            return QStringLiteral("Pick a card and it lands right where you're typing.");
        const QString returnKey = keyChordText({}, MacKeyCode::Return);
        const QString pasteKeys = keyChordText(Qt::ControlModifier, MacKeyCode::V);
        if (state.x11Session)
            return QStringLiteral("This X11 session doesn't let programs type (**XTEST**). In a session that "
                                  "does, %1 pastes right where you are; here you paste with %2 instead.")
                .arg(returnKey, pasteKeys);
        // Without X11 (on Wayland) no program may type into another: there is no list to turn
        // Tavelko on in, only the session to change.
        return QStringLiteral("Sign in to an **X11** session, and %1 pastes right where you are. Skip it and "
                              "you paste with %2 instead.")
            .arg(returnKey, pasteKeys);
    }
    case OnboardingStep::Ready:
        return (state.trayShown ? QStringLiteral("Tavelko lives in your tray. Press ")
                                : QStringLiteral("Tavelko runs in the background: ")
                           + LauncherTexts::reachMenu(QStringLiteral("it"), state.launcherEntry)
                           + QStringLiteral(". Press "))
            + shortcuts.history + QStringLiteral(" for your history and ") + shortcuts.canvas
            + QStringLiteral(" for your canvas.");
    }
    return {};
}

// Works through the marks in pairs. In "click **Turn On**." the marks stand at 6 and 15, so
// positions 8 to 14 are searched and the space at 12 is replaced. Each replacement swaps one
// character for one, so the positions found stay valid. Spaces outside the pairs are left as they
// are.
QString OnboardingContent::withBoldRunsWhole(const QString &markdown)
{
    static const QLatin1StringView mark("**");
    QString out = markdown;
    for (qsizetype open = out.indexOf(mark); open >= 0;) {
        const qsizetype close = out.indexOf(mark, open + mark.size());
        // An opening mark without a partner ends the work; the text after it is returned
        // unchanged.
        if (close < 0)
            break;
        for (qsizetype i = open + mark.size(); i < close; ++i) {
            if (out.at(i) == QLatin1Char(' '))
                out[i] = QChar::Nbsp;
        }
        open = out.indexOf(mark, close + mark.size());
    }
    return out;
}

// Has to match what body() returns: a step whose text gains or loses bold marks needs a change
// here too.
bool OnboardingContent::bodyIsMarkdown(const OnboardingState &state)
{
    return state.step == OnboardingStep::Screenshots
        || (state.step == OnboardingStep::AutoPaste && !state.autoPasteOn);
}

// Each list has exactly one primary button, and it comes last.
QList<OnboardingButton> OnboardingContent::buttons(const OnboardingState &state)
{
    using A = OnboardingAction;
    switch (state.step) {
    case OnboardingStep::Welcome:
        return {{QStringLiteral("Get Started"), true, A::GetStarted}};
    case OnboardingStep::History:
        return {{QStringLiteral("Back"), false, A::Back},
            {QStringLiteral("Continue"), true, A::ContinueToScreenshots}};
    case OnboardingStep::Screenshots:
        return {{QStringLiteral("Not Now"), false, A::NotNow},
            state.screenshotFolderExists
                ? OnboardingButton {QStringLiteral("Turn On"), true, A::TurnOn}
                : OnboardingButton {QStringLiteral("Create Folder"), true, A::CreateFolder}};
    case OnboardingStep::ScreenshotsOff:
        // The first time, the user is offered another try. TryAgain raises the count to 1, so if
        // the step comes up again the file manager is offered instead.
        return {state.screenshotTries < 1
                ? OnboardingButton {QStringLiteral("Try Again"), false, A::TryAgain}
                : OnboardingButton {QStringLiteral("Open File Manager"), false, A::OpenFileManager},
            {QStringLiteral("Continue"), true, A::ContinueToAutoPaste}};
    case OnboardingStep::AutoPaste:
        if (state.autoPasteOn)
            return {{QStringLiteral("Done"), true, A::Done}};
        // Labelled Continue but carrying the Skip action, so the caller handles leaving this step
        // in one way.
        if (!state.trustCanChange)
            return {{QStringLiteral("Continue"), true, A::Skip}};
        return {state.openedSettings
                ? OnboardingButton {QStringLiteral("I Turned It On"), false, A::TurnedItOn}
                : OnboardingButton {QStringLiteral("Skip"), false, A::Skip},
            {state.openedSettings ? QStringLiteral("Open Settings Again") : QStringLiteral("Open Settings"),
                true, A::OpenSettings}};
    case OnboardingStep::Ready:
        return {{QStringLiteral("Start Using Tavelko"), true, A::StartUsing}};
    }
    return {};
}

int OnboardingContent::pagePosition(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::Welcome:
        return 1;
    case OnboardingStep::History:
        return 2;
    case OnboardingStep::Screenshots:
    // Both outcomes of the screenshots step share a position, so the indicator does not move
    // between them.
    case OnboardingStep::ScreenshotsOff:
        return 3;
    case OnboardingStep::AutoPaste:
    case OnboardingStep::Ready:
        return 4;
    }
    return 1;
}

QString OnboardingContent::pageLabel(OnboardingStep step)
{
    // The total is written out here and must match the highest value of pagePosition().
    return QStringLiteral("Step ") + QString::number(pagePosition(step)) + QStringLiteral(" of 4");
}

bool OnboardingContent::pageIndicatorShown(OnboardingStep step)
{
    return step != OnboardingStep::Ready;
}

// Works on its own copy of the state and returns it; the caller's state is unchanged until it
// stores the result.
OnboardingState OnboardingContent::afterAction(
    OnboardingState state, OnboardingAction action, bool turnedOn, const QString &problem)
{
    using A = OnboardingAction;
    // Cleared for every action, including those that keep the step, so an old reason does not
    // outlive the next press. A failed attempt sets it again below.
    state.screenshotProblem.clear();
    switch (action) {
    case A::GetStarted:
        state.step = OnboardingStep::History;
        break;
    case A::Back:
        state.step = OnboardingStep::Welcome;
        break;
    case A::ContinueToScreenshots:
        state.step = OnboardingStep::Screenshots;
        break;
    case A::NotNow:
        state.step = OnboardingStep::ScreenshotsOff;
        break;
    case A::TurnOn:
    case A::CreateFolder:
        // The attempt must be over before this call, as its result picks the step. With the
        // defaults it counts as failed without a reason, and body() then shows just the general
        // text.
        state.step = turnedOn ? OnboardingStep::AutoPaste : OnboardingStep::ScreenshotsOff;
        if (!turnedOn)
            state.screenshotProblem = problem;
        break;
    case A::TryAgain:
        // The count is not reset by any action here.
        ++state.screenshotTries;
        state.step = OnboardingStep::Screenshots;
        break;
    case A::ContinueToAutoPaste:
        state.step = OnboardingStep::AutoPaste;
        break;
    case A::OpenSettings:
        // The step stays, but buttons() now offers "I Turned It On" and "Open Settings Again".
        state.openedSettings = true;
        break;
    // These change nothing but the cleared problem; whatever else they do is the caller's part.
    case A::OpenFileManager:
    case A::Skip:
    case A::TurnedItOn:
    case A::Done:
    case A::StartUsing:
        break;
    }
    return state;
}

QString OnboardingContent::turnOnProblem(const QString &folder, const std::optional<QString> &creationError)
{
    // The slash keeps a sibling such as /home/user2 from matching the home /home/user. A folder
    // /home/user/Pictures is shown as ~/Pictures.
    const QString home = QDir::homePath() + QLatin1Char('/');
    const QString shown = folder.startsWith(home) ? QStringLiteral("~/") + folder.mid(home.size()) : folder;
    // The causes are tested from the most specific to the last one left. Passing both values to a
    // single arg() call matters: a folder name that contains "%2" is not filled in a second time.
    if (creationError)
        return QStringLiteral("Tavelko couldn't create %1: %2.").arg(shown, *creationError);
    // A plain file of that name also ends up here, as it is no folder.
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("%1 isn't there.").arg(shown);
    return QStringLiteral("Tavelko can't open %1.").arg(shown);
}

QString OnboardingContent::folderToShow(const QString &folder)
{
    // A missing folder cannot be opened; its nearest existing parent is where to make it.
    QFileInfo info(folder);
    // With /home/user/Pictures/Shots missing along with Pictures, this climbs two levels and ends
    // at /home/user. The root test makes sure the climb ends.
    while (!info.isDir() && !info.isRoot())
        info.setFile(info.absolutePath());
    return info.absoluteFilePath();
}
