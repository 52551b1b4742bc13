/*
 * Presses key combinations on a fake platform and checks which hot key's action runs, and what
 * creating, refusing, suspending and destroying hot keys leaves in the fake centre. Each test
 * declares its FakePlatform ahead of its hot keys, so the hot keys are destroyed while the
 * platform they registered with still exists.
 */
#include "history/hot_key.h"
#include "platform/fake/fake_platform.h"
#include "platform/key_positions.h"

#include <gtest/gtest.h>
#include <memory>

namespace {
constexpr quint32 option = CarbonModifier::optionKey;
constexpr quint32 optionShift = CarbonModifier::optionKey | CarbonModifier::shiftKey;
} // namespace

TEST(HotKey, EachPressRunsOnlyItsOwnAction)
{
    FakePlatform fake;
    // Either hot key's handler may see a press first; the other's declines by id.
    for (const bool historyFirst : {true, false}) {
        // Declared inside the loop, so a round's pair is destroyed before the next round asks for
        // the same two combinations on the same platform.
        int history = 0;
        int canvas = 0;
        std::unique_ptr<HotKey> first;
        std::unique_ptr<HotKey> second;
        if (historyFirst) {
            first = std::make_unique<HotKey>(9, option, [&] { ++history; });
            second = std::make_unique<HotKey>(9, optionShift, [&] { ++canvas; });
        } else {
            first = std::make_unique<HotKey>(9, optionShift, [&] { ++canvas; });
            second = std::make_unique<HotKey>(9, option, [&] { ++history; });
        }
        fake.fakeHotKeys.press(9, optionShift);
        EXPECT_EQ(history, 0);
        EXPECT_EQ(canvas, 1);
        fake.fakeHotKeys.press(9, option);
        EXPECT_EQ(history, 1);
        EXPECT_EQ(canvas, 1);
        // A combination neither hot key holds: the counts stay at 1 and 1, so the sum is still 2.
        fake.fakeHotKeys.press(9, CarbonModifier::controlKey);
        EXPECT_EQ(history + canvas, 2);
    }
}

TEST(HotKey, ARecreatedPairNeverReachesTheReleasedActions)
{
    FakePlatform fake;
    int oldPresses = 0;
    int newPresses = 0;
    auto first = std::make_unique<HotKey>(9, option, [&] { ++oldPresses; });
    const quint32 oldId = first->id();
    first.reset();
    auto second = std::make_unique<HotKey>(9, option, [&] { ++newPresses; });
    // Ids must grow instead of being reused, since handlers tell presses apart by id.
    EXPECT_GT(second->id(), oldId);
    fake.fakeHotKeys.press(9, option);
    EXPECT_EQ(oldPresses, 0);
    EXPECT_EQ(newPresses, 1);
    EXPECT_EQ(fake.fakeHotKeys.handlerCount(), 1);
}

TEST(HotKey, ARefusedCombinationIsNotRegisteredAndStillCleansUp)
{
    FakePlatform fake;
    fake.fakeHotKeys.heldElsewhere.insert({9, option});
    struct Case
    {
        // Signed and 64 bits wide, so out-of-range values reach the constructor whole. Cut to 32
        // bits, 4294967296 would turn into 0 and 0x1'0000'0800 into 0x800, and both would pass for
        // ordinary values.
        qint64 keyCode;
        qint64 modifiers;
    };
    // Held by another client; values no key position or mask can have.
    for (const Case c :
        {Case {9, option}, Case {-1, option}, Case {9, 0x1'0000'0800}, Case {4294967296, 0}}) {
        {
            HotKey hotKey(c.keyCode, c.modifiers, [] {});
            EXPECT_FALSE(hotKey.isRegistered()) << c.keyCode << " " << c.modifiers;
            // A refused hot key still has its handler installed, so its destructor has that to
            // remove even with no registration to undo.
            EXPECT_EQ(fake.fakeHotKeys.handlerCount(), 1);
        }
        EXPECT_EQ(fake.fakeHotKeys.handlerCount(), 0);
        EXPECT_EQ(fake.fakeHotKeys.registrationCount(), 0);
    }
    HotKey free(9, optionShift, [] {});
    EXPECT_TRUE(free.isRegistered());
}

TEST(HotKeyCenter, SuspensionLetsGoOfEveryCombinationAndTakesThemBack)
{
    FakePlatform fake;
    FakeHotKeyCenter &center = fake.fakeHotKeys;
    int presses = 0;
    HotKey history(9, option, [&] { ++presses; });
    center.setSuspended(true);
    EXPECT_TRUE(center.grabbed.empty());
    center.press(9, option);
    EXPECT_EQ(presses, 0);

    // Registering meanwhile learns the answer without holding the combination.
    center.heldElsewhere.insert({40, option});
    HotKey refused(40, option, [] {});
    HotKey accepted(40, optionShift, [] {});
    EXPECT_FALSE(refused.isRegistered());
    EXPECT_TRUE(accepted.isRegistered());
    EXPECT_TRUE(center.grabbed.empty());

    center.setSuspended(false);
    // The refused combination must not appear here: resuming takes back the one held before the
    // suspension and the one accepted during it.
    EXPECT_EQ(center.grabbed, (std::set<FakeHotKeyCenter::Combination> {{9, option}, {40, optionShift}}));
    center.press(9, option);
    EXPECT_EQ(presses, 1);
}
