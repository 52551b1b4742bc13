/*
 * Gathers the fakes into one platform object that a test owns and steers. Code under test reaches
 * them through the base class pointers, while the test sets answers and reads records on the
 * members directly. Time and work move only on request: advance() runs main-queue blocks up to a
 * later time, and settle() runs background blocks along with the main blocks due now.
 */
#pragma once

#include "platform/fake/fake_accessibility_trust.h"
#include "platform/fake/fake_alerts.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_dispatcher.h"
#include "platform/fake/fake_folder_watches.h"
#include "platform/fake/fake_hot_key_center.h"
#include "platform/fake/fake_idle_time.h"
#include "platform/fake/fake_key_poster.h"
#include "platform/fake/fake_key_tap.h"
#include "platform/fake/fake_keyboard_layout.h"
#include "platform/fake/fake_login_item.h"
#include "platform/fake/fake_main_queue.h"
#include "platform/fake/fake_pasteboard.h"
#include "platform/fake/fake_pointer.h"
#include "platform/fake/fake_power_events.h"
#include "platform/fake/fake_process_table.h"
#include "platform/fake/fake_screens.h"
#include "platform/fake/fake_screenshot_settings.h"
#include "platform/fake/fake_share_services.h"
#include "platform/fake/fake_system_settings.h"
#include "platform/fake/fake_updater.h"
#include "platform/fake/fake_window_focus.h"
#include "platform/fake/fake_window_states.h"
#include "platform/fake/fake_word_embedding.h"
#include "platform/fake/fake_workspace.h"
#include "platform/fake/memory_defaults.h"
#include "platform/notification_center.h"
#include "platform/platform.h"

// Every facility faked, installed for the life of the object (one per test).
class FakePlatform : public Platform
{
public:
    FakePlatform();
    // The members outlive the destructor's body, so the platform is swapped out before its fakes
    // are destroyed.
    ~FakePlatform();
    // A copy's facility pointers would still lead to the fakes of the original.
    FakePlatform(const FakePlatform &) = delete;
    FakePlatform &operator=(const FakePlatform &) = delete;

    // Declared before the main queue and the key poster, which keep references to it: members are
    // built in this order and destroyed in reverse.
    FakeClock fakeClock;
    FakeMainQueue fakeMainQueue {fakeClock};
    // advance() doesn't run the blocks waiting here; a test that expects background results needs
    // settle() as well.
    FakeDispatcher fakeDispatcher;
    MemoryDefaults memoryDefaults;
    NotificationCenter notificationCenter;
    FakeWorkspace fakeWorkspace;
    FakeAlerts fakeAlerts;
    FakeUpdater fakeUpdater;
    FakePowerEvents fakePower;
    FakePasteboard fakePasteboard;
    FakeScreenshotSettings fakeScreenshotSettings;
    FakeFolderWatches fakeFolderWatches;
    FakeSystemSettings fakeSystemSettings;
    FakePointer fakePointer;
    FakeHotKeyCenter fakeHotKeys;
    FakeKeyboardLayout fakeKeyboardLayout;
    // Shares the main queue's clock, so injection times and timer deadlines are on one scale.
    FakeKeyPoster fakeKeyPoster {fakeClock};
    FakeScreens fakeScreens;
    FakeAccessibilityTrust fakeAccessibility;
    FakeWindowFocus fakeWindowFocus;
    FakeWindowStates fakeWindowStates;
    FakeKeyTap fakeKeyTap;
    FakeProcessTable fakeProcesses;
    FakeLoginItem fakeLoginItem;
    FakeIdleTime fakeIdleTime;
    FakeShareServices fakeShare;
    FakeWordEmbedding fakeWordEmbedding;

    // Moves virtual time forward, running main-queue blocks at their deadlines.
    void advance(double seconds) { fakeMainQueue.advance(seconds); }
    // Runs background blocks and the main-queue blocks they hand back until all is quiet.
    void settle();

private:
    // What was installed before this object, not owned; it must still exist when the destructor
    // puts it back.
    Platform *m_previous = nullptr;
};
