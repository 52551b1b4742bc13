#pragma once

#include "app/menu_content.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct HandOffRequest;

// A command the desktop entry's actions run: "--<name>" on the command line, the name in a
// request to the running copy.
struct NamedCommand
{
    QString name;
    MenuAction action = MenuAction::None;
    QString summary;
};
const QList<NamedCommand> &namedCommands();
std::optional<MenuAction> namedCommandAction(const QString &name);

// What one start of the program asks for: canvas files to open, a named command, or, without
// any argument, the reopen request (a canvas brought forward) when a copy runs already.
struct LaunchRequest
{
    QStringList files;
    QString command;
    bool reopen = false;

    bool operator==(const LaunchRequest &) const = default;
    // The arguments as the process got them, the program first.
    static LaunchRequest fromArguments(const QStringList &arguments);
};

// The guide at a step ("--onboarding STEP"), which the copy that starts shows by itself.
bool isOnboardingCommand(const QString &command);

// The command line's own help, for --help.
bool asksForHelp(const QStringList &arguments);
QString commandLineHelp();

// Hands the request to the copy that runs already; true when it took it. Files go to any
// running copy; a command or the reopen request only to a copy of this same program.
bool handToRunningCopy(const LaunchRequest &request);
// What the running copy does with a request another start handed it.
void carryOut(const HandOffRequest &request, MenuContent &menu);
