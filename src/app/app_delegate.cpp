/*
 * Takes the process from launch to quit. Launch first settles whether another copy runs; when none
 * does, the document controller is built and old leftovers are removed, after which the services
 * start as named steps in a fixed order. Each step goes through run(), which records its name once
 * the step has returned. Shut-down has its own order: key handling stops, documents are saved,
 * then the history's write queue is drained.
 */
#include "app/app_delegate.h"

#include "app/app_state.h"
#include "canvas/document/canvas_controller.h"
#include "canvas/document/canvas_document_controller.h"
#include "canvas/document/dorel_format.h"
#include "history-panel/terminal_paste.h"
#include "history/history_store.h"
#include "history/paste_key_code.h"
#include "platform/defaults.h"
#include "platform/file_utils.h"
#include "platform/linux/hand_off.h"
#include "platform/platform.h"
#include "platform/serial_queue.h"
#include "platform/tray.h"
#include "settings/onboarding_controller.h"
#include "settings/updates.h"
#include "ui/launcher_texts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

bool AppDelegate::willFinishLaunching()
{
    if (!ensureSingleInstance())
        return false;
    // Built only once the single-instance check has passed. Until then the pointer is null, which
    // is why didFinishLaunching() and willTerminate() test it before use.
    m_documentController = std::make_unique<CanvasDocumentController>();
    removeLegacyState();
    return true;
}

// Decides from its arguments alone. The first entry that is another live process with an own
// bundle identifier settles the text, and later entries are not looked at; nullopt lets the launch
// go on.
std::optional<AlertRequest> AppDelegate::singleInstanceAlert(qint64 ownProcess, const QString &ownPath,
    const QList<RunningApplication> &running, bool trayShown, bool launcherEntry)
{
    for (const RunningApplication &app : running) {
        if (app.processIdentifier == ownProcess || app.isTerminated
            || !OwnBundle::isOwn(app.bundleIdentifier))
            continue;
        AlertRequest alert;
        alert.messageText = QStringLiteral("Tavelko is already running");
        alert.buttons = {QStringLiteral("OK")};
        // An equal path means the same program was started twice. A different or empty path takes
        // the other branch, which names the running file, or falls back to the application's name
        // when there is no path.
        if (!app.bundlePath.isEmpty() && app.bundlePath == ownPath) {
            alert.informativeText = trayShown ? QStringLiteral("It's in your tray. This copy will close.")
                                              : QStringLiteral("It's running in the background: ")
                    + LauncherTexts::reachMenu(QStringLiteral("Tavelko"), launcherEntry)
                    + QStringLiteral(". This copy will close.");
        } else {
            const QString name
                = app.bundlePath.isEmpty() ? QStringLiteral("Tavelko") : QFileInfo(app.bundlePath).fileName();
            alert.informativeText = QStringLiteral("Another copy of Tavelko is open (") + name
                + QStringLiteral("). Quit it first to use this one. This copy will close.");
        }
        return alert;
    }
    return std::nullopt;
}

bool AppDelegate::ensureSingleInstance()
{
    const auto alert
        = singleInstanceAlert(QCoreApplication::applicationPid(), QCoreApplication::applicationFilePath(),
            platform().workspace->runningApplications(), Tray::isAvailable(), Tray::launcherEntryInstalled());
    if (!alert)
        return true;
    platform().workspace->activate();
    platform().alerts->runModal(*alert);
    return false;
}

void AppDelegate::removeLegacyState()
{
    // Runs at every launch that gets this far, not just once, so these keys and the "canvas" entry
    // must not be reused for live data: it would be gone after the next start.
    Defaults &defaults = *platform().defaults;
    for (const char *key : {"askedForScreenshotFolder", "currentCanvas", "canvasDefaultsMigrated"})
        defaults.remove(QLatin1String(key));
    FileUtils::removeEntry(HistoryStore::dataFolder() + QStringLiteral("/canvas"));
}

std::optional<OnboardingStep> AppDelegate::onboardingStepFromArguments(const QStringList &arguments)
{
    qsizetype index = arguments.indexOf(QStringLiteral("-onboarding"));
    if (index < 0)
        index = arguments.indexOf(QStringLiteral("--onboarding"));
    if (index < 0)
        return std::nullopt;
    // value() yields an empty string instead of failing when the flag is the last argument, and a
    // step that is not recognised becomes Welcome. The single-dash form wins when both are given.
    return onboardingStepFromRawValue(arguments.value(index + 1)).value_or(OnboardingStep::Welcome);
}

void AppDelegate::run(const char *name, const std::function<void()> &step)
{
    step();
    // Appended after the step returns, so the list holds finished steps only.
    m_completedSteps.append(QLatin1String(name));
}

void AppDelegate::didFinishLaunching(const QStringList &arguments)
{
    run("updates", [] { Updates::shared(); });
    run("terminalPaste", [] { TerminalPaste::shared().start(); });
    run("keyboardLayoutWatch", [] { startKeyboardLayoutWatch(); });
    // Calling shared() is enough to create the state; the steps below rely on it.
    run("appState", [] { AppState::shared(); });
    run("observeSleep", [] { AppState::shared().store().observeSleep(); });
    run("start", [] { AppState::shared().start(); });
    run("onboardingArgument", [&arguments] {
        if (const auto step = onboardingStepFromArguments(arguments))
            AppState::shared().onboarding().show(*step);
    });
    // Comes after the argument step, because a guide already visible at a requested step is left
    // alone and not moved to Welcome.
    run("onboardingIfNeeded", [this] { showOnboardingIfNeeded(); });
    // Untitled canvases autosaved by an earlier run come back, and canvas files named on
    // the command line (the file manager's Open) open.
    if (m_documentController) {
        m_documentController->reopenAutosavedDocuments();
        QStringList files = HandOff::filesIn(arguments.mid(1), DorelFormat::fileExtension);
        // Drops paths that do not exist and directories whose name happens to match.
        files.removeIf([](const QString &path) { return !QFileInfo(path).isFile(); });
        if (!files.isEmpty())
            AppState::shared().canvas().openFiles(files);
    }
}

void AppDelegate::showOnboardingIfNeeded()
{
    if (platform().defaults->boolValue(OnboardingKeys::onboardingDone).value_or(false))
        return;
    OnboardingController &onboarding = AppState::shared().onboarding();
    if (onboarding.window() && onboarding.window()->isVisible())
        return;
    onboarding.show(OnboardingStep::Welcome);
}

void AppDelegate::willTerminate()
{
    // No key is held or rewritten once quitting has begun.
    TerminalPaste::shared().setTerminating();
    TerminalPaste::shared().stopTap();
    // Documents are autosaved and their writes finish before working folders go.
    if (m_documentController)
        m_documentController->prepareForQuit();
    // Quitting is stored like going to sleep; a moment that is already pending stays as it is.
    HistoryStore::recordSleepTime();
    // Every queued write of the history finishes before the process ends.
    HistoryStore::saveQueue().sync([] {});
}
