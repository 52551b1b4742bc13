/*
 * Turns the command line into a request, hands it to a copy that is already running, and carries
 * out such requests on the receiving side. Files take precedence throughout: parsing stops at
 * them, a hand-off carries either paths or a command, and the receiver looks at paths first. One
 * table of named commands serves the parser, the help text and the receiver, so an entry added
 * there reaches all three.
 */
#include "app/launch_request.h"

#include "app/app_state.h"
#include "canvas/document/canvas_controller.h"
#include "canvas/document/dorel_format.h"
#include "platform/linux/hand_off.h"
#include "platform/linux/instance_lock.h"
#include "settings/onboarding_controller.h"
#include "settings/onboarding_step.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
const QString showCanvasCommand = QStringLiteral("show-canvas");
const QString optionPrefix = QStringLiteral("--");
// The guide at a step travels as one command, "onboarding:<step>".
const QString onboardingPrefix = QStringLiteral("onboarding:");
// How long a start waits for the running copy's answer; one that has just taken the lock
// opens its socket a moment later.
constexpr int runningCopyWaitMs = 5000;
} // namespace

const QList<NamedCommand> &namedCommands()
{
    static const QList<NamedCommand> commands {
        {QStringLiteral("show-history"), MenuAction::ShowHistory,
            QStringLiteral("Show the clipboard history")},
        {showCanvasCommand, MenuAction::ShowCanvas, QStringLiteral("Bring a canvas forward")},
        {QStringLiteral("settings"), MenuAction::OpenSettings, QStringLiteral("Open the settings window")},
        {QStringLiteral("toggle-paused"), MenuAction::TogglePaused,
            QStringLiteral("Pause saving copies, or resume saving them")},
        {QStringLiteral("quit"), MenuAction::Quit, QStringLiteral("Quit the running copy")},
    };
    return commands;
}

std::optional<MenuAction> namedCommandAction(const QString &name)
{
    for (const NamedCommand &command : namedCommands()) {
        if (command.name == name)
            return command.action;
    }
    return std::nullopt;
}

// Tried in order: canvas files, no arguments at all, the guide, then the first known option.
// Arguments that match none of these leave both files and command empty, and handToRunningCopy()
// then sends nothing.
LaunchRequest LaunchRequest::fromArguments(const QStringList &arguments)
{
    LaunchRequest request;
    const QStringList given = arguments.mid(1);
    request.files = HandOff::filesIn(given, DorelFormat::fileExtension);
    if (!request.files.isEmpty())
        return request;
    if (given.isEmpty()) {
        request.reopen = true;
        request.command = showCanvasCommand;
        return request;
    }
    // The guide's step goes to the running copy too, as the relaunch from the guide starts
    // one only once the old copy has ended.
    for (const QString &flag : {QStringLiteral("-onboarding"), QStringLiteral("--onboarding")}) {
        const qsizetype index = given.indexOf(flag);
        if (index >= 0) {
            // "--onboarding ready" becomes "onboarding:ready". The step is not checked here; the
            // receiver replaces one it does not know with Welcome.
            request.command = onboardingPrefix + given.value(index + 1);
            return request;
        }
    }
    for (const QString &argument : given) {
        // Unknown options are skipped, so "--other --settings --quit" yields "settings": the
        // prefix is cut off and the first name found in the table wins.
        if (argument.startsWith(optionPrefix) && namedCommandAction(argument.mid(optionPrefix.size()))) {
            request.command = argument.mid(optionPrefix.size());
            break;
        }
    }
    return request;
}

bool isOnboardingCommand(const QString &command)
{
    return command.startsWith(onboardingPrefix);
}

bool asksForHelp(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"));
}

QString commandLineHelp()
{
    QString help = QStringLiteral(
        "Usage: TavelkoVantor [option] [canvas files]\n"
        "\n"
        "Keeps what you copy and opens canvases. Canvas files (.dorel) open in the copy that runs\n"
        "already; started again without arguments, it brings a canvas forward.\n"
        "\n"
        "Options (each starts Tavelko first when it is not running):\n");
    const auto line = [](const QString &option, const QString &summary) {
        // The negative width pads the option on the right to 20 characters, so "--onboarding
        // STEP", 17 long, gets three blanks and the summaries line up.
        return QStringLiteral("  %1%2\n").arg(option, -20).arg(summary);
    };
    for (const NamedCommand &command : namedCommands()) {
        // Quit is the exception to the heading's promise that each option starts the application
        // first.
        const QString summary = command.action == MenuAction::Quit
            ? command.summary + QStringLiteral(" (nothing happens when none runs)")
            : command.summary;
        help += line(optionPrefix + command.name, summary);
    }
    help += line(QStringLiteral("--onboarding STEP"),
        QStringLiteral("Open the guide at a step: welcome, history, screenshots, screenshotsOff,"));
    // The empty option is padded too, which places this text under the summary it continues.
    help += line({}, QStringLiteral("autoPaste or ready"));
    help += line(QStringLiteral("-h, --help"), QStringLiteral("Show this help"));
    return help;
}

// True only when the send succeeded. It is false when there is nothing to hand over, no live
// holder of the lock, or a command meant for a program at another path. Files skip that path check
// and go to whichever copy runs.
bool handToRunningCopy(const LaunchRequest &request)
{
    if (request.files.isEmpty() && request.command.isEmpty())
        return false;
    const InstanceLock lock;
    const auto holder = lock.otherHolder();
    if (!holder || holder->isTerminated)
        return false;
    // Another build keeps its alert: it is not this program that was asked for again.
    if (request.files.isEmpty() && holder->bundlePath != QCoreApplication::applicationFilePath())
        return false;
    HandOffRequest handOff;
    handOff.paths = request.files;
    if (request.files.isEmpty())
        handOff.command = request.command;
    return HandOffServer::send(handOff, runningCopyWaitMs);
}

void carryOut(const HandOffRequest &request, MenuContent &menu)
{
    if (!request.paths.isEmpty()) {
        // shared() would create the services, so exists() is asked first; a request that comes
        // before the launch has made them has no effect.
        if (AppState::exists())
            AppState::shared().canvas().openFiles(request.paths);
        return;
    }
    // Tested before the table, whose lookup compares whole names and would not match a command
    // with a step attached.
    if (isOnboardingCommand(request.command)) {
        if (AppState::exists()) {
            AppState::shared().onboarding().show(
                onboardingStepFromRawValue(request.command.mid(onboardingPrefix.size()))
                    .value_or(OnboardingStep::Welcome));
        }
        return;
    }
    // Goes through the menu's own perform(), so a command does the same as its menu entry. A name
    // that is not in the table is ignored.
    if (const auto action = namedCommandAction(request.command)) {
        MenuEntry entry;
        entry.action = *action;
        menu.perform(entry);
    }
}
