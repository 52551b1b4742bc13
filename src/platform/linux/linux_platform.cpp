/*
 * Builds the Linux backends as one block and publishes them through the pointers that Platform
 * declares. The constructor creates the block, points each interface at its member and then
 * installs this object as the current platform, keeping the one it replaces. The destructor waits
 * for the dispatcher's work, puts the earlier platform back and only then lets the block go.
 */
#include "platform/linux/linux_platform.h"

#include "platform/linux/desktop_share_services.h"
#include "platform/linux/inotify_folder_watch.h"
#include "platform/linux/json_file_defaults.h"
#include "platform/linux/linux_workspace.h"
#include "platform/linux/logind_power_events.h"
#include "platform/linux/null_system_settings.h"
#include "platform/linux/null_updater_backend.h"
#include "platform/linux/null_word_embedding.h"
#include "platform/linux/proc_process_table.h"
#include "platform/linux/qt_main_queue.h"
#include "platform/linux/qt_pasteboard.h"
#include "platform/linux/qt_pointer.h"
#include "platform/linux/qt_screens.h"
#include "platform/linux/system_clock.h"
#include "platform/linux/thread_dispatcher.h"
#include "platform/linux/widget_alerts.h"
#include "platform/linux/x11_accessibility_trust.h"
#include "platform/linux/x11_hot_key_center.h"
#include "platform/linux/x11_support.h"
#include "platform/linux/x11_idle_time.h"
#include "platform/linux/x11_key_poster.h"
#include "platform/linux/x11_key_tap.h"
#include "platform/linux/x11_keyboard_layout.h"
#include "platform/linux/x11_window_focus.h"
#include "platform/linux/x11_window_states.h"
#include "platform/linux/xdg_login_item.h"
#include "platform/linux/xdg_screenshot_settings.h"
#include "platform/notification_center.h"

// Members are built in the order written and destroyed in reverse, so a backend that is given
// another must stand below it: workspace after processes, pasteboard after dispatcher and
// mainQueue, keyPoster after clock.
struct LinuxPlatform::Backends
{
    SystemClock clock;
    QtMainQueue mainQueue;
    ThreadDispatcher dispatcher;
    // Reads the settings file while being built, and may move a damaged one aside.
    JsonFileDefaults defaults {JsonFileDefaults::standardPath()};
    NotificationCenter notifications;
    ProcProcessTable processes;
    // Its constructor already tries to take the single-copy lock, so building the backends decides
    // which of two copies holds it.
    LinuxWorkspace workspace {processes};
    WidgetAlerts alerts;
    NullUpdaterBackend updater;
    LogindPowerEvents power;
    QtPasteboard pasteboard {&dispatcher, &mainQueue};
    XdgScreenshotSettings screenshotSettings;
    InotifyFolderWatchFactory folderWatches;
    NullSystemSettings systemSettings;
    NullWordEmbedding wordEmbedding;
    QtPointer pointer;
    X11HotKeyCenter hotKeys;
    X11KeyboardLayout keyboardLayout;
    X11KeyPoster keyPoster {clock};
    QtScreens screens;
    X11AccessibilityTrust accessibility;
    X11WindowFocus windowFocus;
    X11WindowStates windowStates;
    XdgLoginItem loginItem;
    X11IdleTime idleTime;
    DesktopShareServices share;
    // Declared after the poster it reports injections to, so it stops first.
    X11KeyTap keyTap {clock, keyPoster};
};

LinuxPlatform::LinuxPlatform()
    : m_backends(std::make_unique<Backends>())
{
    // These pointers do not own anything: they lead into m_backends and are valid only as long as
    // it lives.
    clock = &m_backends->clock;
    mainQueue = &m_backends->mainQueue;
    dispatcher = &m_backends->dispatcher;
    defaults = &m_backends->defaults;
    notifications = &m_backends->notifications;
    workspace = &m_backends->workspace;
    alerts = &m_backends->alerts;
    updater = &m_backends->updater;
    power = &m_backends->power;
    pasteboard = &m_backends->pasteboard;
    screenshotSettings = &m_backends->screenshotSettings;
    folderWatches = &m_backends->folderWatches;
    systemSettings = &m_backends->systemSettings;
    wordEmbedding = &m_backends->wordEmbedding;
    pointer = &m_backends->pointer;
    hotKeys = &m_backends->hotKeys;
    keyboardLayout = &m_backends->keyboardLayout;
    keyPoster = &m_backends->keyPoster;
    screens = &m_backends->screens;
    accessibility = &m_backends->accessibility;
    windowFocus = &m_backends->windowFocus;
    windowStates = &m_backends->windowStates;
    loginItem = &m_backends->loginItem;
    idleTime = &m_backends->idleTime;
    share = &m_backends->share;
    processes = &m_backends->processes;
    keyTap = &m_backends->keyTap;
    leaveWhenDisplayLost();
    // Installed last, so that the platform is not made current with pointers still unset.
    m_previous = Platform::install(this);
}

LinuxPlatform::~LinuxPlatform()
{
    // Waited for while all the backends still exist, since running work may use them; m_backends
    // is destroyed only after this body ends.
    m_backends->dispatcher.waitForDone();
    Platform::install(m_previous);
}

// Gives the concrete type, for callers that need what the Workspace interface lacks, such as
// instanceLock.
LinuxWorkspace &LinuxPlatform::linuxWorkspace()
{
    return m_backends->workspace;
}
