#include "app/app_commands.h"
#include "app/app_delegate.h"
#include "app/app_state.h"
#include "app/status_item.h"
#include "canvas/document/canvas_controller.h"
#include "canvas/document/canvas_window.h"
#include "canvas/document/dorel_format.h"
#include "history-panel/terminal_paste.h"
#include "platform/linux/file_hand_off.h"
#include "platform/linux/instance_lock.h"
#include "platform/linux/linux_platform.h"
#include "platform/main_queue.h"
#include "platform/termination_signals.h"
#include "settings/app_icon.h"
#include "ui/text_styles.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavelko"));
    QApplication::setDesktopFileName(QStringLiteral("com.quorint.tavelko.vantor"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(appIcon());
    useInterfaceFont();

    // A copy relaunched by a running one starts only once that one has let go of its hot keys.
    InstanceLock::waitForPreviousCopy(QCoreApplication::arguments(), 5000);
    // Canvas files named to a second start open in the running copy.
    const QStringList files
        = FileHandOff::filesIn(QCoreApplication::arguments().mid(1), DorelFormat::fileExtension);
    if (!files.isEmpty() && FileHandOff::handOff(files))
        return 0;
    LinuxPlatform linuxPlatform;
    AppDelegate delegate;
    if (!delegate.willFinishLaunching())
        return 0;

    TerminationSignals terminationSignals;
    AppCommands commands;
    CanvasWindow::setSharedMenus(commands.fileActions(), {commands.helpAction()});
    StatusItem statusItem;
    FileHandOff fileHandOff(DorelFormat::fileExtension, [](const QStringList &paths) {
        if (AppState::exists())
            AppState::shared().canvas().openFiles(paths);
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&delegate] { delegate.willTerminate(); });
    const QStringList arguments = QCoreApplication::arguments();
    linuxPlatform.mainQueue->async([&delegate, arguments] { delegate.didFinishLaunching(arguments); });
    QApplication::exec();
    // The app-wide state lets go of its hot keys and windows while the platform still stands.
    AppState::resetShared();
    TerminalPaste::resetShared();
    return 0;
}
