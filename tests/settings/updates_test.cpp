/*
 * Drives the shared Updates object through a fake platform, with fake idle time, workspace
 * activity and clock. Tests call the updater delegate directly, let queued work run with settle()
 * or advance(), then read the state of Updates or count how often an install block ran. Updates is
 * a process-wide singleton, so the fixture creates it before each test and resets it afterwards.
 */
#include "platform/fake/fake_platform.h"
#include "settings/updates.h"

#include <QMenu>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class UpdatesTest : public ::testing::Test
{
protected:
    UpdatesTest()
    {
        fake.fakeIdleTime.seconds = 121;
        Updates::shared();
        fake.settle();
    }
    // This body runs before the fake member is destroyed, so Updates goes away while its platform
    // still exists.
    ~UpdatesTest() override { Updates::resetShared(); }

    // Hands over an install block that counts its runs.
    void announce(int &runs)
    {
        // The block keeps a reference to runs, so the counter must outlive any settle() or
        // advance() that could still run it.
        fake.fakeUpdater.delegate->willInstallUpdateOnQuit([&runs] { ++runs; });
        fake.settle();
    }

    FakePlatform fake;
};

} // namespace

TEST_F(UpdatesTest, DelegateCallsFromAWorkerReachTheMainQueue)
{
    Updates &updates = Updates::shared();
    EXPECT_TRUE(updates.canCheck());
    QThread *worker = QThread::create([this] {
        fake.fakeUpdater.delegate->willHandleShowingUpdate(false);
        fake.fakeUpdater.delegate->willHandleShowingUpdate(true);
    });
    worker->start();
    // Joining the worker does not process main-thread events, so available() stays false until
    // settle() delivers the queued calls.
    worker->wait();
    delete worker;
    EXPECT_FALSE(updates.available());
    fake.settle();
    EXPECT_TRUE(updates.available());
    fake.fakeUpdater.delegate->didAttendToGentleReminder();
    fake.settle();
    EXPECT_FALSE(updates.available());
    EXPECT_TRUE(fake.fakeUpdater.delegate->supportsGentleScheduledUpdateReminders());
    EXPECT_TRUE(fake.fakeUpdater.delegate->shouldHandleShowingScheduledUpdate(true));
    EXPECT_FALSE(fake.fakeUpdater.delegate->shouldHandleShowingScheduledUpdate(false));
}

TEST_F(UpdatesTest, IdleConditions)
{
    const struct
    {
        const char *name;
        std::function<void(FakePlatform &, QWidget &)> arrange;
        bool installs;
    } cases[] = {
        {"idle, nothing open", [](FakePlatform &, QWidget &) {}, true},
        {"active", [](FakePlatform &fake, QWidget &) { fake.fakeWorkspace.active = true; }, false},
        {"120 s", [](FakePlatform &fake, QWidget &) { fake.fakeIdleTime.seconds = 120; }, false},
        {"unknown idle time", [](FakePlatform &fake, QWidget &) { fake.fakeIdleTime.seconds.reset(); },
            false},
        {"a window wider than 100",
            [](FakePlatform &, QWidget &window) {
                // The width limit is exclusive: 101 blocks the install, while 100 in the next case
                // does not.
                window.resize(101, 50);
                window.show();
            },
            false},
        {"a narrow window",
            [](FakePlatform &, QWidget &window) {
                window.resize(100, 50);
                window.show();
            },
            true},
        {"an input-transparent window",
            [](FakePlatform &, QWidget &window) {
                window.setAttribute(Qt::WA_TransparentForMouseEvents);
                window.resize(400, 300);
                window.show();
            },
            true},
    };
    for (const auto &c : cases) {
        // Undoes what the previous case changed, such as the emptied idle time.
        fake.fakeWorkspace.active = false;
        fake.fakeIdleTime.seconds = 121;
        QWidget window;
        c.arrange(fake, window);
        int runs = 0;
        announce(runs);
        EXPECT_EQ(runs, c.installs ? 1 : 0) << c.name;
        EXPECT_EQ(Updates::shared().waitsToInstall(), !c.installs) << c.name;
        // A blocked case leaves its block waiting with a reference to this pass's runs, so Updates
        // is replaced before runs goes out of scope.
        Updates::resetShared();
        Updates::shared();
    }
}

TEST_F(UpdatesTest, TrayMenusDoNotCount)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Quit Tavelko"));
    // At 200 wide, a plain visible window would block, so the result depends on this being a menu.
    menu.resize(200, 100);
    menu.show();
    EXPECT_FALSE(Updates::blocksIdleInstall(&menu));
}

TEST_F(UpdatesTest, WaitsForTheNextTickAndANewBlockReplacesTheOld)
{
    fake.fakeWorkspace.active = true;
    int first = 0;
    int second = 0;
    announce(first);
    fake.advance(600);
    announce(second);
    fake.fakeWorkspace.active = false;
    // The timer restarted with the second block: 900 s from then, not from the first.
    fake.advance(899);
    // This is 1499 s in. A timer still counting from the first block would have fired at 900 s,
    // but the restarted one is due at 600 + 900 = 1500 s.
    EXPECT_EQ(second, 0);
    fake.advance(1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
    // Long enough for two more 900 s intervals, showing that a block runs only once.
    fake.advance(2000);
    EXPECT_EQ(second, 1);
}

TEST_F(UpdatesTest, TurningAutomaticInstallsOffKeepsChecks)
{
    Updates::shared().setAutomaticInstalls(false);
    EXPECT_TRUE(fake.fakeUpdater.automaticChecks);
    EXPECT_FALSE(fake.fakeUpdater.automaticDownloads);
    Updates::shared().setAutomaticInstalls(true);
    EXPECT_TRUE(fake.fakeUpdater.automaticDownloads);
}
