/*
 * Exercises ScreenshotWatcher with real files in a temporary folder and fakes for the clock,
 * folder events, pasteboard and settings. A test turns the watch on, writes a picture, fires the
 * event naming it, advances the fake clock by the copy delay and then settles, which lets the
 * converted picture reach the history and the pasteboard. The gap between advancing and settling
 * is where a test can change something in mid-conversion. Store, monitor and watcher last for one
 * test, so recordings add up within it. The last test swaps the fake events for real inotify ones.
 */
#include "history/clipboard_monitor.h"
#include "history/history_fixtures.h"
#include "history/history_store.h"
#include "history/picture_fixtures.h"
#include "history/screenshot_watcher.h"
#include "platform/fake/fake_platform.h"
#include "platform/file_times.h"
#include "platform/linux/inotify_folder_watch.h"
#include "test_support.h"
#include "ui/screenshot_setup_card.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A small picture of its own colour for each seed, so that none is a copy of another.
QByteArray picture(int seed)
{
    // The blue part is the seed modulo 256, so seeds 0 to 255 cannot collide; seed 256 would
    // repeat seed 0. Seed 1 gives (37, 11, 1) and seed 100 gives (116, 76, 100).
    return PictureFixtures::png(4, 3, QColor::fromRgb(seed * 37 % 256, seed * 11 % 256, seed % 256));
}

class ScreenshotWatcherTest : public ::testing::Test
{
public:
    ScreenshotWatcherTest()
    {
        // Points the screenshot location at the temporary folder before the watcher exists, so a
        // plain turnOn() in a test watches that folder.
        fake.fakeScreenshotSettings.locationValue = shots.path();
        fake.notificationCenter.addObserver(Notifications::screenshotCopied, [this] { ++announced; });
        store = std::make_unique<HistoryStore>();
        monitor = std::make_unique<ClipboardMonitor>(*store);
        watcher = std::make_unique<ScreenshotWatcher>(*store, *monitor);
        fake.settle();
    }

    QString pathOf(const QString &name) const { return QDir(shots.path()).filePath(name); }

    // Without data, a picture with a new seed is written, so rewriting a name also changes its
    // content. The assertion needs a void function, and a failure leaves this helper but not the
    // calling test.
    void write(const QString &name, const QByteArray &data = {})
    {
        ASSERT_TRUE(TestSupport::writeFile(pathOf(name), data.isEmpty() ? picture(++m_pictures) : data));
    }
    // Sends the event alone and touches no file. Keeping it apart from write() lets a test move
    // the clock between a file's creation and its announcement.
    void appear(const QString &name)
    {
        fake.fakeFolderWatches.fire(shots.path(), {FolderEvent::Kind::Appeared, name});
    }
    // The file is written before the event fires, so it is already on disk when the watcher hears
    // its name.
    void drop(const QString &name)
    {
        write(name);
        appear(name);
    }
    // Runs the delayed copy step and lets its conversion come back.
    void copyDue()
    {
        // Advancing makes the delayed step run; settling brings its result back. Tests that need
        // to act between the two make both calls themselves.
        fake.advance(ScreenshotWatcher::copyDelay);
        fake.settle();
    }
    std::optional<QString> storedPath() const
    {
        return fake.memoryDefaults.stringValue(ScreenshotKeys::screenshotFolderPath);
    }
    // Filters by source application, because the monitor can record clips of its own in the same
    // store, such as text put on the pasteboard by a test.
    QList<ClipItem> recorded() const
    {
        QList<ClipItem> screenshots = store->items();
        screenshots.removeIf(
            [](const ClipItem &item) { return item.sourceApp != QStringLiteral("Screenshot"); });
        return screenshots;
    }

    ScratchHistoryHome dataHome;
    FakePlatform fake;
    QTemporaryDir shots;
    // Members are destroyed in reverse order, so the watcher goes before the monitor and the store
    // it was built on, and all three go before the fake platform. Keep this order when adding
    // members.
    std::unique_ptr<HistoryStore> store;
    std::unique_ptr<ClipboardMonitor> monitor;
    std::unique_ptr<ScreenshotWatcher> watcher;
    int announced = 0;

private:
    int m_pictures = 0;
};

// Every file gets generated picture data whatever its extension, so the name alone decides here.
// The extension matches in any case (".PNG" passes), while the "Screenshot" prefix is
// case-sensitive. "tiff" is accepted but "tif" is not, and a leading dot rules a file out.
TEST_F(ScreenshotWatcherTest, RecognisesScreenshotsByExtensionNameAndAge)
{
    ASSERT_TRUE(watcher->turnOn());
    const struct
    {
        const char *name;
        bool copied;
    } cases[] = {
        {"Screenshot From 2026-12-16 10-00-00.png", true},
        {"Screenshot_20261216_100000.jpg", true},
        {"Screen Shot 2026-12-16 at 10.00.00.jpeg", true},
        {"Screenshot 2.PNG", true},
        {"Screenshot 3.tiff", true},
        {"Screenshot 4.heic", true},
        {"Photo.png", false},
        {"screenshot lower case.png", false},
        {"Screenshot 5.tif", false},
        {"Screenshot 6.gif", false},
        {".Screenshot 7.png", false},
    };
    for (const auto &testCase : cases) {
        // Recordings pile up across the rows, so each row is judged by growth: the second accepted
        // name takes the count from 1 to 2.
        const qsizetype before = recorded().size();
        drop(QString::fromUtf8(testCase.name));
        copyDue();
        EXPECT_EQ(recorded().size() > before, testCase.copied) << testCase.name;
    }
}

TEST_F(ScreenshotWatcherTest, CopiesThreeTenthsOfASecondLaterAndAnnounces)
{
    ASSERT_TRUE(watcher->turnOn());
    const Timestamp seen = fake.fakeClock.now();
    drop(QStringLiteral("Screenshot 1.png"));

    // Stops a hundredth of a second short of the delay to show that neither the history nor the
    // pasteboard is touched early; the second advance then lands on the due moment.
    fake.advance(ScreenshotWatcher::copyDelay - 0.01);
    fake.settle();
    EXPECT_TRUE(recorded().isEmpty());
    EXPECT_EQ(fake.fakePasteboard.changeCount(), 0);

    fake.advance(0.01);
    fake.settle();
    ASSERT_EQ(recorded().size(), 1);
    const ClipItem item = recorded().first();
    EXPECT_EQ(item.kind, ClipKind::Image);
    // The clip is dated by the copy step, not by the moment the file was seen. The tolerance
    // absorbs the rounding from advancing in two parts.
    EXPECT_NEAR(item.date.since(seen), ScreenshotWatcher::copyDelay, 1e-6);
    const auto png = fake.fakePasteboard.data(PasteboardType::png);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(QImage::fromData(*png, "PNG").size(), QSize(4, 3));
    // The image file kept by the history must be byte for byte the PNG on the pasteboard, not a
    // second encoding of it.
    EXPECT_EQ(TestSupport::readFile(QDir(store->imagesFolder()).filePath(item.imageName.value_or(QString()))),
        *png);
    const auto tiff = fake.fakePasteboard.data(PasteboardType::tiff);
    ASSERT_TRUE(tiff.has_value());
    EXPECT_EQ(QImage::fromData(*tiff, "TIFF").size(), QSize(4, 3));
    // The monitor's last seen change is level with the pasteboard after the watcher's write. That
    // is what makes the poll() below find nothing new; if it lagged, the screenshot would enter
    // the history twice.
    EXPECT_EQ(monitor->lastChange, fake.fakePasteboard.changeCount());
    EXPECT_EQ(announced, 1);

    // Our own write is not recorded a second time.
    const qsizetype count = store->items().size();
    monitor->poll();
    fake.settle();
    EXPECT_EQ(store->items().size(), count);
}

TEST_F(ScreenshotWatcherTest, AgeCountsFromTheFilesCreation)
{
    ASSERT_TRUE(watcher->turnOn());
    for (const double age : {14.0, 20.0}) {
        const QString name = QStringLiteral("Screenshot %1.png").arg(age);
        write(name);
        // The creation time comes from the file system, so the test moves the fake clock relative
        // to it instead of giving the file a date. At age 14 the clock reads 14 seconds after
        // creation when the event fires.
        const auto created = FileTimes::creationDate(pathOf(name));
        ASSERT_TRUE(created);
        fake.fakeClock.setWallTime(created->adding(age));
        const qsizetype before = recorded().size();
        appear(name);
        copyDue();
        // The expected result is worked out from ageLimit, with the limit itself already counting
        // as too old.
        EXPECT_EQ(recorded().size() > before, age < ScreenshotWatcher::ageLimit) << age;
    }
}

// The watcher goes by names, not contents: those listed when watching starts count as seen, and
// each new one joins them. A Disappeared event makes a name new again, so the recordings go 0, 1,
// 2 through this test.
TEST_F(ScreenshotWatcherTest, OnlyNamesNotSeenBeforeCount)
{
    write(QStringLiteral("Screenshot old.png"));
    ASSERT_TRUE(watcher->turnOn());
    // Present when watching started, then rewritten: not new.
    drop(QStringLiteral("Screenshot old.png"));
    copyDue();
    EXPECT_TRUE(recorded().isEmpty());

    drop(QStringLiteral("Screenshot new.png"));
    drop(QStringLiteral("Screenshot new.png"));
    copyDue();
    EXPECT_EQ(recorded().size(), 1);

    // A name that went away and comes back is new again.
    fake.fakeFolderWatches.fire(
        shots.path(), {FolderEvent::Kind::Disappeared, QStringLiteral("Screenshot old.png")});
    drop(QStringLiteral("Screenshot old.png"));
    copyDue();
    EXPECT_EQ(recorded().size(), 2);
}

// Each row changes one thing at one of two points: after the event but before the copy step, or
// after the copy step but before its result is delivered. Pausing or stopping at either point must
// leave no trace, whereas a pasteboard changed by the user costs the screenshot its place there
// but not its history entry.
TEST_F(ScreenshotWatcherTest, DeliveryChecksWhatChangedMeanwhile)
{
    const struct
    {
        const char *what;
        std::function<void(ScreenshotWatcherTest &)> beforeCopyStep;
        std::function<void(ScreenshotWatcherTest &)> beforeDelivery;
        bool recorded;
        bool onPasteboard;
    } cases[] = {
        {"paused before the copy step", [](auto &) { ClipboardMonitor::setPaused(true); }, {}, false, false},
        {"paused during conversion", {}, [](auto &) { ClipboardMonitor::setPaused(true); }, false, false},
        {"watching stopped during conversion", {}, [](auto &t) { t.watcher->stop(); }, false, false},
        {"the user copied text during conversion", {},
            [](auto &t) {
                // This write moves the pasteboard's change count while the conversion is under
                // way. The user's newer text must stay, so the screenshot is recorded without
                // being put on the pasteboard.
                t.fake.fakePasteboard.copyFromOtherApplication({{PasteboardType::string, "text"}});
            },
            true, false},
        {"unreadable picture", [](auto &t) { t.write(QStringLiteral("Screenshot.png"), "not a picture"); },
            {}, false, false},
        {"file gone before the copy step",
            [](auto &t) { QFile::remove(t.pathOf(QStringLiteral("Screenshot.png"))); }, {}, false, false},
    };
    for (const auto &testCase : cases) {
        // The pause is static state that outlasts a row, so it is lifted here; otherwise the rows
        // after a paused one would record nothing for the wrong reason.
        ClipboardMonitor::setPaused(false);
        const qsizetype before = recorded().size();
        fake.fakePasteboard.copyFromOtherApplication({{PasteboardType::string, "before"}});
        // Turned on again in every row because one of them stops the watcher. This must come
        // before drop(), or the file would be listed as already present.
        ASSERT_TRUE(watcher->turnOn());
        drop(QStringLiteral("Screenshot.png"));
        if (testCase.beforeCopyStep)
            testCase.beforeCopyStep(*this);
        fake.advance(ScreenshotWatcher::copyDelay);
        if (testCase.beforeDelivery)
            testCase.beforeDelivery(*this);
        fake.settle();

        EXPECT_EQ(recorded().size() > before, testCase.recorded) << testCase.what;
        EXPECT_EQ(fake.fakePasteboard.data(PasteboardType::png).has_value(), testCase.onPasteboard)
            << testCase.what;
        // The announcement goes with the pasteboard write, not with the recording, so even the row
        // that records a screenshot announces nothing.
        EXPECT_EQ(announced, 0) << testCase.what;
        // All rows reuse one name. Both the file and the watcher's memory of it have to go, or the
        // next drop() would be ignored as a name already seen.
        QFile::remove(pathOf(QStringLiteral("Screenshot.png")));
        fake.fakeFolderWatches.fire(
            shots.path(), {FolderEvent::Kind::Disappeared, QStringLiteral("Screenshot.png")});
    }
}

// Both copy steps fall due in the same advance. The first takes the pasteboard, and the second
// must not replace it, so there are two recordings but a single announcement.
TEST_F(ScreenshotWatcherTest, TwoScreenshotsOfOneMomentFirstToThePasteboardSecondOnlyRecorded)
{
    ASSERT_TRUE(watcher->turnOn());
    drop(QStringLiteral("Screenshot A.png"));
    drop(QStringLiteral("Screenshot B.png"));
    copyDue();
    EXPECT_EQ(recorded().size(), 2);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(monitor->lastChange, fake.fakePasteboard.changeCount());
}

TEST_F(ScreenshotWatcherTest, StartsOnlyWhenAPathIsStoredAndFollowsAMovedFolder)
{
    // Unlike turnOn(), start() needs a stored path: without one it watches nothing, even though
    // the screenshot folder exists and could be listed.
    watcher->start();
    EXPECT_FALSE(watcher->folder());
    EXPECT_TRUE(fake.fakeFolderWatches.watchedFolders().isEmpty());

    // The screenshot folder moved and the new one can be listed: follow it.
    QTemporaryDir old;
    fake.memoryDefaults.setString(ScreenshotKeys::screenshotFolderPath, old.path());
    watcher->start();
    EXPECT_EQ(watcher->folder(), shots.path());
    EXPECT_EQ(storedPath(), shots.path());

    // The screenshot folder cannot be listed: keep to the stored one.
    fake.memoryDefaults.setString(ScreenshotKeys::screenshotFolderPath, old.path());
    // With no location set, the screenshot folder falls back to Desktop in the home folder, which
    // is not there to be listed.
    fake.fakeScreenshotSettings.locationValue.reset();
    watcher->start();
    EXPECT_EQ(watcher->folder(), old.path());
    // Exactly one folder is watched, so the earlier watch on the other folder was given up when
    // this one began.
    EXPECT_EQ(fake.fakeFolderWatches.watchedFolders(), QStringList {old.path()});
    EXPECT_EQ(storedPath(), old.path());
}

TEST_F(ScreenshotWatcherTest, TurningOnStoresThePathOnlyWhenTheFolderIsWatched)
{
    // Nothing at the location and no Desktop in the home folder: the listing fails.
    fake.fakeScreenshotSettings.locationValue.reset();
    EXPECT_FALSE(watcher->turnOn());
    EXPECT_FALSE(storedPath());

    fake.fakeScreenshotSettings.locationValue = shots.path();
    // Now the folder can be listed but the watch itself is refused. The path must stay unstored
    // here too, or a later start() would act on a choice that never worked.
    fake.fakeFolderWatches.refused = {shots.path()};
    EXPECT_FALSE(watcher->turnOn());
    EXPECT_FALSE(storedPath());
    EXPECT_FALSE(watcher->folder());
    EXPECT_FALSE(ScreenshotWatcher::isWatchActive());

    fake.fakeFolderWatches.refused.clear();
    int changes = 0;
    // Connected after the two failed attempts, so the count of 1 belongs to the successful
    // turnOn() alone.
    QObject::connect(watcher.get(), &ScreenshotWatcher::changed, [&] { ++changes; });
    EXPECT_TRUE(watcher->turnOn());
    EXPECT_EQ(storedPath(), shots.path());
    EXPECT_EQ(watcher->folder(), shots.path());
    EXPECT_TRUE(ScreenshotWatcher::isWatchActive());
    EXPECT_TRUE(ScreenshotWatcher::isEnabled());
    EXPECT_EQ(changes, 1);
}

TEST_F(ScreenshotWatcherTest, FolderGoingAwayStopsWatchingButKeepsThePath)
{
    ASSERT_TRUE(watcher->turnOn());
    // Leaves a copy step pending when the folder goes away, to show below that it comes to
    // nothing.
    drop(QStringLiteral("Screenshot 1.png"));
    fake.fakeFolderWatches.fire(shots.path(), {FolderEvent::Kind::FolderGone, {}});
    EXPECT_FALSE(watcher->folder());
    EXPECT_FALSE(ScreenshotWatcher::isWatchActive());
    EXPECT_EQ(storedPath(), shots.path());
    // The screenshot seen before is dropped on its return.
    copyDue();
    EXPECT_TRUE(recorded().isEmpty());
    EXPECT_TRUE(fake.fakeFolderWatches.watchedFolders().isEmpty());

    // Only a start at launch follows the folder across sleep.
    fake.fakePower.fireWake();
    EXPECT_FALSE(watcher->folder());
    watcher->start();
    fake.fakeFolderWatches.fire(shots.path(), {FolderEvent::Kind::FolderGone, {}});
    fake.fakePower.fireWake();
    EXPECT_EQ(watcher->folder(), shots.path());
}

// Screenshots sent to the clipboard leave no file to wait for. The folder is still watched, but
// isWatchActive() reports false, so the two must not be taken for the same thing.
TEST_F(ScreenshotWatcherTest, ClipboardTargetKeepsTheWatchFlagDown)
{
    fake.fakeScreenshotSettings.targetValue = QStringLiteral("clipboard");
    ASSERT_TRUE(watcher->turnOn());
    EXPECT_TRUE(watcher->folder());
    EXPECT_FALSE(ScreenshotWatcher::isWatchActive());
}

TEST_F(ScreenshotWatcherTest, SystemFolderFromTheLocation)
{
    const QString home = QDir::homePath();
    const QString desktop = home + QStringLiteral("/Desktop");
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Pictures/Shots")));
    const struct
    {
        std::optional<QString> location;
        QString folder;
    } cases[] = {
        {std::nullopt, desktop},
        {QString(), desktop},
        {QStringLiteral("~/Pictures/Shots"), home + QStringLiteral("/Pictures/Shots")},
        // Not made yet: still where the desktop saves, not another folder.
        {QStringLiteral("~/Pictures/Missing"), home + QStringLiteral("/Pictures/Missing")},
        {shots.path(), shots.path()},
    };
    for (const auto &testCase : cases) {
        fake.fakeScreenshotSettings.locationValue = testCase.location;
        // The setting is read at each call, so the rows need no running watcher. An unset and an
        // empty location both give Desktop, a leading "~" becomes the home folder, and an absolute
        // path is returned as it is.
        EXPECT_EQ(ScreenshotWatcher::systemFolder(), testCase.folder)
            << testCase.location.value_or("(none)").toStdString();
    }
    QDir(home + QStringLiteral("/Pictures")).removeRecursively();
}

// The card makes a missing folder and watches it; an alert says why when it cannot.
TEST_F(ScreenshotWatcherTest, TurnOnFromTheCardMakesTheFolderOrSaysWhy)
{
    const QString missing = QDir(shots.path()).filePath(QStringLiteral("Pictures/Screenshots"));
    const QString taken = QDir(shots.path()).filePath(QStringLiteral("taken"));
    // A plain file under the wanted name makes creating the folder fail, which leads to the
    // "couldn't create" alert.
    ASSERT_TRUE(TestSupport::writeFile(taken, "a file"));
    const struct
    {
        const char *name;
        QString location;
        QStringList refused;
        QString alert;
        bool watching;
    } cases[] = {
        {"missing folder made", missing, {}, {}, true},
        {"name taken by a file", taken, {}, QStringLiteral("Tavelko couldn't create your taken folder"),
            false},
        {"folder not watchable", shots.path(), {shots.path()},
            QStringLiteral("Tavelko can't see your %1 folder").arg(QFileInfo(shots.path()).fileName()),
            false},
    };
    for (const auto &row : cases) {
        // Stopping and removing the stored path clear what the previous row left, so a folder or
        // path found after the call was set by this row.
        watcher->stop();
        fake.memoryDefaults.remove(ScreenshotKeys::screenshotFolderPath);
        fake.fakeAlerts.shown.clear();
        fake.fakeScreenshotSettings.locationValue = row.location;
        fake.fakeFolderWatches.refused = row.refused;
        watcher->turnOnFromCard();
        EXPECT_EQ(watcher->folder().has_value(), row.watching) << row.name;
        EXPECT_EQ(storedPath().has_value(), row.watching) << row.name;
        if (row.alert.isEmpty()) {
            EXPECT_TRUE(fake.fakeAlerts.shown.isEmpty()) << row.name;
        } else {
            ASSERT_EQ(fake.fakeAlerts.shown.size(), 1) << row.name;
            EXPECT_EQ(fake.fakeAlerts.shown[0].messageText, row.alert) << row.name;
        }
    }
    // Two levels were missing, Pictures and Screenshots inside it, so the card has to create the
    // parent as well.
    EXPECT_TRUE(QFileInfo(missing).isDir());
    EXPECT_TRUE(fake.fakeSystemSettings.opened.isEmpty());
}

// Watching Pictures while the desktop saves into Pictures/Screenshots, which it makes at its
// first screenshot: the new folder is watched and stored from then on.
TEST_F(ScreenshotWatcherTest, PicksUpTheScreenshotFolderWhenItAppears)
{
    // Watching begins on the parent folder; the location is then pointed at a subfolder that does
    // not exist yet, and the watch stays where it is until that folder's own name appears.
    ASSERT_TRUE(watcher->turnOn());
    const QString screenshots = pathOf(QStringLiteral("Screenshots"));
    fake.fakeScreenshotSettings.locationValue = screenshots;
    // Another folder appearing changes nothing.
    ASSERT_TRUE(QDir().mkpath(pathOf(QStringLiteral("Holiday"))));
    appear(QStringLiteral("Holiday"));
    fake.settle();
    EXPECT_EQ(watcher->folder(), shots.path());

    ASSERT_TRUE(QDir().mkpath(screenshots));
    appear(QStringLiteral("Screenshots"));
    fake.settle();
    EXPECT_EQ(watcher->folder(), screenshots);
    EXPECT_EQ(storedPath(), screenshots);
    // The watch moves rather than being added to: the parent folder is no longer watched.
    EXPECT_EQ(fake.fakeFolderWatches.watchedFolders(), QStringList {screenshots});

    // write() and appear() are tied to the parent folder, so the file and its event are made by
    // hand for the new one.
    const QString shot = QDir(screenshots).filePath(QStringLiteral("Screenshot 1.png"));
    ASSERT_TRUE(TestSupport::writeFile(shot, picture(1)));
    fake.fakeFolderWatches.fire(
        screenshots, {FolderEvent::Kind::Appeared, QStringLiteral("Screenshot 1.png")});
    copyDue();
    EXPECT_EQ(recorded().size(), 1);
}

} // namespace

TEST_F(ScreenshotWatcherTest, OnRealFolderEvents)
{
    InotifyFolderWatchFactory inotify;
    // Must come before turnOn(), which is where the watch is created. The clock and the main queue
    // stay fake, so only the folder events arrive in real time.
    fake.folderWatches = &inotify;
    ASSERT_TRUE(watcher->turnOn());
    const auto copiedAfterEvents = [this](qsizetype count) {
        // Waits up to five seconds of real time, with the event loop running, until the event has
        // queued a delayed copy step. The fake clock does not move by itself, so copyDue() has to
        // run that step. The count is the total so far: 1, then 2.
        const bool seen = QTest::qWaitFor([&] { return fake.fakeMainQueue.pendingCount() > 0; }, 5000);
        copyDue();
        return seen && recorded().size() == count;
    };

    write(QStringLiteral("Screenshot created.png"));
    EXPECT_TRUE(copiedAfterEvents(1));

    // Moving a finished file in from elsewhere reaches inotify as a different event from creating
    // one in place, and both have to count as an appearance.
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("Screenshot moved.png"));
    ASSERT_TRUE(TestSupport::writeFile(outside, picture(100)));
    ASSERT_TRUE(QFile::rename(outside, pathOf(QStringLiteral("Screenshot moved.png"))));
    EXPECT_TRUE(copiedAfterEvents(2));

    // Renaming the watched folder itself counts as its going away: the watch ends, but the stored
    // path keeps the old name.
    ASSERT_TRUE(QDir().rename(shots.path(), elsewhere.filePath(QStringLiteral("renamed"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !watcher->folder(); }, 5000));
    EXPECT_EQ(storedPath(), shots.path());
    // The factory is local to this test while the fixture outlives it, so the platform must not
    // keep pointing at it.
    fake.folderWatches = &fake.fakeFolderWatches;
}
