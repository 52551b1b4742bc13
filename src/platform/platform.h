/*
 * Gathers plain pointers to the backends in one struct, which code reaches through platform() once
 * one has been installed. Forward declarations suffice for the pointers, so a file that calls a
 * backend has to include that backend's own header.
 */
#pragma once

class AccessibilityTrust;
class Alerts;
class Clock;
class Defaults;
class Dispatcher;
class FolderWatchFactory;
class HotKeyCenter;
class IdleTime;
class KeyboardLayout;
class KeyPoster;
class KeyTap;
class LoginItem;
class MainQueue;
class NotificationCenter;
class Pasteboard;
class Pointer;
class PowerEvents;
class ProcessTable;
class ScreenshotSettings;
class ShareServices;
class Screens;
class SystemSettings;
class UpdaterBackend;
class WindowFocus;
class WindowStates;
class WordEmbedding;
class Workspace;

// The one place through which the system reaches the platform's facilities.
// The application installs the Linux backends; tests install fakes.
struct Platform
{
    // Each pointer stays null until the installer sets it, and the struct does not delete what it
    // points to, so the backends must outlive its use.
    Clock *clock = nullptr;
    MainQueue *mainQueue = nullptr;
    Dispatcher *dispatcher = nullptr;
    Defaults *defaults = nullptr;
    NotificationCenter *notifications = nullptr;
    Workspace *workspace = nullptr;
    Alerts *alerts = nullptr;
    UpdaterBackend *updater = nullptr;
    Pasteboard *pasteboard = nullptr;
    PowerEvents *power = nullptr;
    HotKeyCenter *hotKeys = nullptr;
    KeyboardLayout *keyboardLayout = nullptr;
    KeyPoster *keyPoster = nullptr;
    KeyTap *keyTap = nullptr;
    AccessibilityTrust *accessibility = nullptr;
    ProcessTable *processes = nullptr;
    ScreenshotSettings *screenshotSettings = nullptr;
    FolderWatchFactory *folderWatches = nullptr;
    LoginItem *loginItem = nullptr;
    SystemSettings *systemSettings = nullptr;
    IdleTime *idleTime = nullptr;
    WordEmbedding *wordEmbedding = nullptr;
    Pointer *pointer = nullptr;
    Screens *screens = nullptr;
    WindowFocus *windowFocus = nullptr;
    WindowStates *windowStates = nullptr;
    ShareServices *share = nullptr;

    // The installed platform; installing returns the one it replaces.
    static Platform &current();
    // Takes no ownership: the struct must stay alive while installed. The first call returns null,
    // and passing a returned pointer back in restores the earlier platform.
    static Platform *install(Platform *platform);
};

inline Platform &platform()
{
    return Platform::current();
}
