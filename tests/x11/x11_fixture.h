#pragma once

#include "app/app_state.h"
#include "app/history_store.h"
#include "history-panel/paste_key_code.h"
#include "history-panel/paste_keystroke.h"
#include "platform/fake/fake_platform.h"
#include "platform/linux/qt_main_queue.h"
#include "platform/linux/qt_pasteboard.h"
#include "platform/linux/system_clock.h"
#include "platform/linux/x11_hot_key_center.h"
#include "platform/linux/x11_key_poster.h"
#include "platform/linux/x11_keyboard_layout.h"
#include "platform/linux/x11_window_focus.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

// The X11 backends on the test's own connection, the rest faked; time runs for real here,
// since the outside clients do.
class X11Fixture : public ::testing::Test
{
protected:
    X11Fixture()
    {
        HistoryStore::resetDataFolderForTesting();
        fake.clock = &clock;
        fake.mainQueue = &mainQueue;
        fake.hotKeys = &hotKeys;
        fake.keyboardLayout = &layout;
        fake.keyPoster = &poster;
        fake.windowFocus = &focus;
        fake.pasteboard = &pasteboard;
    }
    ~X11Fixture() override
    {
        AppState::resetShared();
        resetKeyboardLayoutWatchForTesting();
        resetPasteTargetForTesting();
    }

    static bool run(const QString &program, const QStringList &arguments)
    {
        return QProcess::execute(program, arguments) == 0;
    }
    static bool xdotool(const QStringList &arguments) { return run(QStringLiteral("xdotool"), arguments); }

    FakePlatform fake;
    SystemClock clock;
    QtMainQueue mainQueue;
    X11HotKeyCenter hotKeys;
    X11KeyboardLayout layout;
    X11KeyPoster poster {clock};
    X11WindowFocus focus;
    QtPasteboard pasteboard;
};
