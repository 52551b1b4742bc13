/*
 * Points each platform facility at its fake, swaps the whole set in as the current platform, and
 * puts the previous one back at the end. settle() drives the background and main queues together.
 */
#include "platform/fake/fake_platform.h"

#include "platform/tray.h"

FakePlatform::FakePlatform()
{
    Tray::setAvailableForTesting(true);
    Tray::setLauncherEntryForTesting(true);
    clock = &fakeClock;
    mainQueue = &fakeMainQueue;
    dispatcher = &fakeDispatcher;
    defaults = &memoryDefaults;
    notifications = &notificationCenter;
    workspace = &fakeWorkspace;
    alerts = &fakeAlerts;
    updater = &fakeUpdater;
    power = &fakePower;
    pasteboard = &fakePasteboard;
    screenshotSettings = &fakeScreenshotSettings;
    folderWatches = &fakeFolderWatches;
    systemSettings = &fakeSystemSettings;
    pointer = &fakePointer;
    hotKeys = &fakeHotKeys;
    keyboardLayout = &fakeKeyboardLayout;
    keyPoster = &fakeKeyPoster;
    screens = &fakeScreens;
    accessibility = &fakeAccessibility;
    windowFocus = &fakeWindowFocus;
    windowStates = &fakeWindowStates;
    share = &fakeShare;
    keyTap = &fakeKeyTap;
    processes = &fakeProcesses;
    loginItem = &fakeLoginItem;
    idleTime = &fakeIdleTime;
    wordEmbedding = &fakeWordEmbedding;
    // Installed last, when the pointers are set.
    m_previous = Platform::install(this);
}

FakePlatform::~FakePlatform()
{
    // Platforms nest, so they have to be destroyed in the reverse order of their making.
    Platform::install(m_previous);
    // Tray is set through static functions, outside the installed platform, so it needs its own
    // reset.
    Tray::setAvailableForTesting(std::nullopt);
    Tray::setLauncherEntryForTesting(std::nullopt);
}

void FakePlatform::settle()
{
    for (;;) {
        // A background block may queue a main block that starts background work again, so only a
        // round in which neither side runs anything ends the loop. The clock stands still, so
        // delayed blocks stay queued.
        const int ran = fakeDispatcher.runAll() + fakeMainQueue.runPending();
        if (ran == 0)
            return;
    }
}
