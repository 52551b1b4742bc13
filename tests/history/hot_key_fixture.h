#pragma once

#include "app/app_state.h"
#include "history-panel/paste_keystroke.h"
#include "history/history_fixtures.h"
#include "history/history_store.h"
#include "history/paste_key_code.h"
#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>

// Fakes, a scratch data folder and a fresh app-wide state for the hot-key and shortcut tests.
class HotKeyFixture : public ::testing::Test
{
protected:
    ~HotKeyFixture() override
    {
        AppState::resetShared();
        resetKeyboardLayoutWatchForTesting();
        resetPasteTargetForTesting();
    }

    bool grabbed(quint32 keyCode, quint32 modifiers) const
    {
        return fake.fakeHotKeys.grabbed.count({keyCode, modifiers});
    }

    ScratchHistoryHome home;
    FakePlatform fake;
};
