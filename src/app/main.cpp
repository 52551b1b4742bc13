#include "app/app_commands.h"
#include "app/app_delegate.h"
#include "app/app_state.h"
#include "app/launch_request.h"
#include "app/status_item.h"
#include "canvas/document/canvas_controller.h"
#include "canvas/document/canvas_window.h"
#include "canvas/document/dorel_format.h"
#include "history-panel/terminal_paste.h"
#include "platform/linux/hand_off.h"
#include "platform/linux/instance_lock.h"
#include "platform/linux/linux_platform.h"
#include "platform/main_queue.h"
#include "platform/termination_signals.h"
#include "settings/app_icon.h"
#include "ui/text_styles.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    // Answered before anything needs a display.
    QStringList given;
    for (int i = 0; i < argc; ++i)
        given.append(QString::fromLocal8Bit(argv[i]));
    if (asksForHelp(given)) {
        std::fputs(commandLineHelp().toLocal8Bit().constData(), stdout);
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavelko"));
    QApplication::setDesktopFileName(QStringLiteral("com.quorint.tavelko.vantor"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(appIcon());
    useInterfaceFont();

    // A copy relaunched by a running one starts only once that one has let go of its hot keys.
    InstanceLock::waitForPreviousCopy(QCoreApplication::arguments(), 5000);
    // Canvas files, a named command or the reopen request go to the copy that runs already.
    const LaunchRequest request = LaunchRequest::fromArguments(QCoreApplication::arguments());
    if (handToRunningCopy(request))
        return 0;
    // Nothing runs that could quit.
    if (namedCommandAction(request.command) == MenuAction::Quit)
        return 0;
    LinuxPlatform linuxPlatform;
    AppDelegate delegate;
    if (!delegate.willFinishLaunching())
        return 0;

    TerminationSignals terminationSignals;
    AppCommands commands;
    CanvasWindow::setSharedMenus(commands.fileActions(), commands.editActions(), {commands.helpAction()});
    StatusItem statusItem;
    HandOffServer handOff(DorelFormat::fileExtension,
        [&statusItem](const HandOffRequest &handed) { carryOut(handed, statusItem.content()); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&delegate] { delegate.willTerminate(); });
    const QStringList arguments = QCoreApplication::arguments();
    linuxPlatform.mainQueue->async([&delegate, &statusItem, arguments, request] {
        delegate.didFinishLaunching(arguments);
        // A named command asked of a copy that was not running yet.
        if (!request.reopen && !request.command.isEmpty() && !isOnboardingCommand(request.command))
            carryOut(HandOffRequest {{}, request.command}, statusItem.content());
    });
    QApplication::exec();
    // The app-wide state lets go of its hot keys and windows while the platform still stands.
    AppState::resetShared();
    TerminalPaste::resetShared();
    return 0;
}
