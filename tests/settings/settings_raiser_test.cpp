/*
 * Checks on a fake clock how the settings window is brought forward. Opening it makes the program
 * a regular one, then timed looks search for the window and timed checks keep it above others
 * while it lacks focus. The tests step the clock and read what the fakes recorded.
 */
#include "platform/fake/fake_platform.h"
#include "settings/settings_raiser.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

class SettingsRaiserTest : public ::testing::Test
{
protected:
    // The raiser finds the window by this object name; the last test changes it so that nothing is
    // found.
    SettingsRaiserTest() { window.setObjectName(QStringLiteral("Settings")); }

    void open()
    {
        SettingsRaiser::openSettingsInFront([this] { window.show(); });
    }
    bool above() const { return fake.fakeWindowStates.state(window.windowHandle()).above; }

    FakePlatform fake;
    // Declared after the fake, so it is destroyed first, while the fake platform still exists.
    QWidget window;
};

} // namespace

TEST_F(SettingsRaiserTest, FoundAtTheFirstLookAndFocusedAtTheFirstCheck)
{
    open();
    EXPECT_EQ(fake.fakeWorkspace.policy, ActivationPolicy::Regular);
    fake.advance(0.1);
    EXPECT_TRUE(above());
    EXPECT_EQ(fake.fakeWindowStates.state(window.windowHandle()).desktopMoves, 1);
    EXPECT_EQ(fake.fakeWindowFocus.requests.size(), 1);
    QApplication::processEvents();
    const int activations = fake.fakeWorkspace.activateCount;
    fake.advance(0.25);
    if (QApplication::activeWindow() != &window)
        GTEST_SKIP() << "this platform does not activate windows";
    EXPECT_FALSE(above());
    EXPECT_EQ(fake.fakeWorkspace.activateCount, activations);
}

TEST_F(SettingsRaiserTest, RefusedFocusIsAskedForEightTimes)
{
    fake.fakeWorkspace.activationRefused = true;
    open();
    fake.advance(0.1);
    const int activations = fake.fakeWorkspace.activateCount;
    // Seven checks of 0.25 s leave it above; the eighth makes the eighth request, and the ninth
    // only lowers the window.
    fake.advance(0.25 * 7);
    EXPECT_TRUE(above());
    fake.advance(0.25);
    EXPECT_EQ(fake.fakeWorkspace.activateCount - activations, 8);
    fake.advance(0.25);
    EXPECT_FALSE(above());
    EXPECT_EQ(fake.fakeWorkspace.activateCount - activations, 8);
}

TEST_F(SettingsRaiserTest, ClosingRestoresTheAccessoryPolicyThroughOneObservation)
{
    open();
    fake.advance(0.1);
    open();
    fake.advance(0.1);
    EXPECT_EQ(window.findChildren<QObject *>(QStringLiteral("settingsCloseObserver")).size(), 1);
    EXPECT_EQ(fake.fakeWorkspace.policy, ActivationPolicy::Regular);
    window.close();
    EXPECT_EQ(fake.fakeWorkspace.policy, ActivationPolicy::Accessory);
}

TEST_F(SettingsRaiserTest, NeverFoundGivesUpAfterTheEleventhLookAsAnAccessory)
{
    window.setObjectName(QStringLiteral("Other"));
    open();
    // At 1.05 s the search is still on; by 1.15 s it has ended, so the last look falls between.
    fake.advance(1.05);
    EXPECT_EQ(fake.fakeWorkspace.policy, ActivationPolicy::Regular);
    fake.advance(0.1);
    EXPECT_EQ(fake.fakeWorkspace.policy, ActivationPolicy::Accessory);
    EXPECT_FALSE(above());
}
