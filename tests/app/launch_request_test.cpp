/*
 * Checks how a command line becomes a request and how the running copy carries one out.
 * LaunchRequest::fromArguments() yields files, a command or the reopen flag; carryOut() then
 * passes a command to the menu's services, or opens the guide for one that starts with
 * "onboarding:". The command names also stand in the desktop entry and in the help text, and both
 * are compared with namedCommands(). The desktop entry test needs TAVELKO_SOURCE_DIR in the
 * environment and desktop-file-validate installed.
 */
#include "app/app_state.h"
#include "app/launch_request.h"
#include "history/history_fixtures.h"
#include "platform/fake/fake_platform.h"
#include "platform/linux/hand_off.h"
#include "settings/onboarding_controller.h"
#include "settings/updates.h"
#include "test_support.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
// The entry's keys as "group/key".
QMap<QString, QString> desktopEntryKeys(const QString &path)
{
    QMap<QString, QString> keys;
    QString group;
    // A line in brackets sets the group for the keys after it: "[Desktop Entry]" has 15
    // characters, and mid(1, 13) leaves "Desktop Entry". Other lines are cut at the first "=", so
    // a value with its own "=" stays whole. Lines without one are skipped, and a repeated key
    // keeps its last value.
    for (const QString &line : QString::fromUtf8(TestSupport::readFile(path)).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            group = line.mid(1, line.size() - 2);
        else if (line.contains(QLatin1Char('=')))
            keys.insert(group + QLatin1Char('/') + line.section(QLatin1Char('='), 0, 0),
                line.section(QLatin1Char('='), 1));
    }
    return keys;
}

const QString program = QStringLiteral("/usr/bin/TavelkoVantor");
// Read while the program's globals are set up, before any test runs, so the variable must be set
// from outside. Without it the path would start at "/resources".
const QString desktopEntry = qEnvironmentVariable("TAVELKO_SOURCE_DIR")
    + QStringLiteral("/resources/com.quorint.tavelko.vantor.desktop");
} // namespace

TEST(LaunchRequest, ReadsTheArguments)
{
    // A file is given by its relative name and expected as an absolute path, resolved against the
    // current folder.
    const QString board = QDir::current().absoluteFilePath(QStringLiteral("Board.dorel"));
    struct Case
    {
        QStringList arguments;
        LaunchRequest request;
    };
    // Each expected request reads as files, command, reopen. The first argument is the program
    // itself and never counts as a file. "-afterProcess" takes the number behind it along, so "12"
    // does not hide the option that follows.
    const Case cases[] = {
        // Started again without anything: the reopen request.
        {{program}, {{}, QStringLiteral("show-canvas"), true}},
        {{program, QStringLiteral("--settings")}, {{}, QStringLiteral("settings"), false}},
        {{program, QStringLiteral("--toggle-paused")}, {{}, QStringLiteral("toggle-paused"), false}},
        {{program, QStringLiteral("--quit")}, {{}, QStringLiteral("quit"), false}},
        // Files win over a command.
        {{program, QStringLiteral("--quit"), QStringLiteral("Board.dorel")}, {{board}, {}, false}},
        // The guide at a step goes to the running copy as well, with either spelling.
        {{program, QStringLiteral("-onboarding"), QStringLiteral("ready")},
            {{}, QStringLiteral("onboarding:ready"), false}},
        {{program, QStringLiteral("--onboarding"), QStringLiteral("autoPaste")},
            {{}, QStringLiteral("onboarding:autoPaste"), false}},
        {{program, QStringLiteral("-afterProcess"), QStringLiteral("12"), QStringLiteral("-onboarding"),
             QStringLiteral("autoPaste")},
            {{}, QStringLiteral("onboarding:autoPaste"), false}},
        // Neither a command nor the reopen request: the running copy's alert stays.
        {{program, QStringLiteral("--frobnicate")}, {}},
        {{program, QStringLiteral("settings")}, {}},
        {{program, QStringLiteral("-afterProcess"), QStringLiteral("12")}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LaunchRequest::fromArguments(c.arguments), c.request)
            << c.arguments.join(' ').toStdString();
}

TEST(LaunchRequest, TheDesktopEntryActionsAreTheNamedCommands)
{
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {desktopEntry});
    // Also fails when the validator cannot be started at all, not just when it takes over ten
    // seconds.
    ASSERT_TRUE(validate.waitForFinished(10000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().constData();

    const QMap<QString, QString> entry = desktopEntryKeys(desktopEntry);
    // The list may end in a semicolon, as in "a;b;"; skipping empty parts keeps that from counting
    // as a third action.
    const QStringList actions
        = entry.value(QStringLiteral("Desktop Entry/Actions")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QMap<QString, QString> names {
        {QStringLiteral("show-history"), QStringLiteral("Show Clipboard History")},
        {QStringLiteral("show-canvas"), QStringLiteral("Show Canvas")},
        {QStringLiteral("settings"), QStringLiteral("Settings")},
        {QStringLiteral("toggle-paused"), QStringLiteral("Pause or Resume Saving Copies")},
        {QStringLiteral("quit"), QStringLiteral("Quit Tavelko")}};
    // With equal counts, and each command found among the actions below, the desktop entry can
    // hold no extra action that has no command.
    ASSERT_EQ(actions.size(), namedCommands().size());
    const QString help = commandLineHelp();
    for (const NamedCommand &command : namedCommands()) {
        const QString group = QStringLiteral("Desktop Action ") + command.name;
        EXPECT_TRUE(actions.contains(command.name)) << command.name.toStdString();
        // A command absent from the table above gives an empty name here, so a new command needs
        // its title added there too.
        EXPECT_EQ(entry.value(group + QStringLiteral("/Name")), names.value(command.name));
        EXPECT_EQ(
            entry.value(group + QStringLiteral("/Exec")), QStringLiteral("TavelkoVantor --") + command.name);
        // The space after the name keeps a longer option from matching: "--quit " is not found in
        // "--quitting".
        EXPECT_TRUE(help.contains(QStringLiteral("--") + command.name + QLatin1Char(' ')))
            << command.name.toStdString();
    }
    EXPECT_TRUE(asksForHelp({program, QStringLiteral("--help")}));
    EXPECT_FALSE(asksForHelp({program, QStringLiteral("--settings")}));
}

// "--onboarding STEP" handed over shows the guide at that step in the running copy.
TEST(LaunchRequest, TheRunningCopyShowsTheGuideAtTheStep)
{
    ScratchHistoryHome home;
    FakePlatform fake;
    // No services are needed, since the guide is opened through AppState and not through the menu.
    MenuContent menu({});
    AppState::shared();
    carryOut(HandOffRequest {{}, QStringLiteral("onboarding:history")}, menu);
    EXPECT_EQ(AppState::shared().onboarding().shownStep(), OnboardingStep::History);
    // An unknown step falls back to the first page. The guide stood at History before, so this
    // also shows that a second request moves it.
    carryOut(HandOffRequest {{}, QStringLiteral("onboarding:nonsense")}, menu);
    EXPECT_EQ(AppState::shared().onboarding().shownStep(), OnboardingStep::Welcome);
    // There is no fixture here, so the shared objects are reset by hand while home and fake are
    // still in scope.
    AppState::resetShared();
    Updates::resetShared();
}

TEST(LaunchRequest, TheRunningCopyCarriesOutEachCommand)
{
    ScratchHistoryHome home;
    FakePlatform fake;
    QStringList calls;
    MenuContent::Services services;
    services.showHistory = [&] { calls << QStringLiteral("history"); };
    services.showCanvas = [&] { calls << QStringLiteral("canvas"); };
    services.openSettings = [&] { calls << QStringLiteral("settings"); };
    services.quit = [&] { calls << QStringLiteral("quit"); };
    // This service stores nothing, so the menu itself has to remember the state: two toggles in a
    // row must give "paused" and then "resumed".
    services.setPaused
        = [&](bool paused) { calls << (paused ? QStringLiteral("paused") : QStringLiteral("resumed")); };
    MenuContent menu(services);
    for (const QString &command : {QStringLiteral("show-history"), QStringLiteral("show-canvas"),
             QStringLiteral("settings"), QStringLiteral("toggle-paused"), QStringLiteral("toggle-paused"),
             QStringLiteral("no-such-command"), QStringLiteral("quit")})
        carryOut(HandOffRequest {{}, command}, menu);
    // Seven requests make six calls: the unknown command does nothing and does not stop the "quit"
    // after it.
    EXPECT_EQ(calls,
        (QStringList {QStringLiteral("history"), QStringLiteral("canvas"), QStringLiteral("settings"),
            QStringLiteral("paused"), QStringLiteral("resumed"), QStringLiteral("quit")}));
    AppState::resetShared();
    Updates::resetShared();
}
