/*
 * Checks, on real temporary files, which events a folder watch on Linux reports and when, how a
 * file's creation date is chosen, and which folder counts as the screenshot folder. The watch
 * tests open a watch with a handler, change files and then run the Qt event loop while they wait.
 * An expected event is awaited with a time limit. An event that must not come can only be checked
 * by waiting briefly and counting again.
 */
#include "platform/file_times.h"
#include "platform/linux/inotify_folder_watch.h"
#include "platform/linux/xdg_screenshot_settings.h"
#include "test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// Keeps the events in the order they arrive, so that a test can check each one by its index.
struct Recorder
{
    QList<FolderEvent> events;
    // The count is the total since the recorder was made, not since this call. Gives false when
    // 5000 ms pass first.
    bool waitFor(qsizetype count)
    {
        return QTest::qWaitFor([&] { return events.size() >= count; }, 5000);
    }
};
} // namespace

TEST(InotifyFolderWatch, ReportsCompleteFilesAndTheFolderGoingAway)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Shots"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Lies under the same temporary root as the watched folder, so the later rename is a plain
    // move and nothing is opened or closed for writing inside the folder.
    const QString outside = root.filePath(QStringLiteral("elsewhere.png"));
    ASSERT_TRUE(TestSupport::writeFile(outside, "moved"));

    // Declared before the watch so that it is destroyed after it, since the handler holds a
    // reference to it.
    Recorder recorder;
    auto watch
        = InotifyFolderWatch::open(folder, [&](const FolderEvent &event) { recorder.events.append(event); });
    ASSERT_TRUE(watch);

    // Opening and writing alone is not enough: the file counts once it is closed.
    QFile file(QDir(folder).filePath(QStringLiteral("Screenshot 1.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("half");
    QTest::qWait(50);
    EXPECT_TRUE(recorder.events.isEmpty());
    file.close();
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(
        recorder.events[0], (FolderEvent {FolderEvent::Kind::Appeared, QStringLiteral("Screenshot 1.png")}));

    ASSERT_TRUE(QFile::rename(outside, QDir(folder).filePath(QStringLiteral("moved in.png"))));
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(QStringLiteral("Screenshot 1.png"))));
    // Three in total: one event from the close, one from the move and one from the removal.
    ASSERT_TRUE(recorder.waitFor(3));
    EXPECT_EQ(
        recorder.events[1], (FolderEvent {FolderEvent::Kind::Appeared, QStringLiteral("moved in.png")}));
    EXPECT_EQ(recorder.events[2],
        (FolderEvent {FolderEvent::Kind::Disappeared, QStringLiteral("Screenshot 1.png")}));

    // The folder still exists under its new name, but for the watch it is gone.
    ASSERT_TRUE(QDir().rename(folder, root.filePath(QStringLiteral("Renamed"))));
    ASSERT_TRUE(recorder.waitFor(4));
    EXPECT_EQ(recorder.events[3].kind, FolderEvent::Kind::FolderGone);
    // Nothing follows once the folder has gone, even what happens in it under its new name.
    TestSupport::writeFile(root.filePath(QStringLiteral("Renamed/later.png")), "x");
    QTest::qWait(50);
    EXPECT_EQ(recorder.events.size(), 4);
}

TEST(InotifyFolderWatch, HandlerMayEndTheWatch)
{
    QTemporaryDir folder;
    std::unique_ptr<InotifyFolderWatch> watch;
    int calls = 0;
    watch = InotifyFolderWatch::open(folder.path(), [&](const FolderEvent &) {
        ++calls;
        // Destroys the watch while its own handler is still running, so whatever calls the handler
        // must not touch the watch afterwards.
        watch.reset();
    });
    ASSERT_TRUE(watch);
    TestSupport::writeFile(folder.filePath(QStringLiteral("a.png")), "a");
    // Both files are written before the event loop runs, so more events can be waiting when the
    // first call ends the watch. They must be dropped, or calls would reach 2.
    TestSupport::writeFile(folder.filePath(QStringLiteral("b.png")), "b");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !watch; }, 5000));
    QTest::qWait(20);
    EXPECT_EQ(calls, 1);
}

TEST(InotifyFolderWatch, MissingFolderOrPlainFileCannotBeWatched)
{
    QTemporaryDir root;
    const QString file = root.filePath(QStringLiteral("file"));
    TestSupport::writeFile(file, "x");
    EXPECT_FALSE(
        InotifyFolderWatch::open(root.filePath(QStringLiteral("missing")), [](const FolderEvent &) {}));
    EXPECT_FALSE(InotifyFolderWatch::open(file, [](const FolderEvent &) {}));
}

TEST(FileTimes, BirthTimeWhenKeptElseModificationTime)
{
    struct statx info = {};
    info.stx_btime = {100, 0, 0};
    info.stx_mtime = {200, 500000000, 0};
    // stx_mask says which fields are valid. Both times stay set in the struct throughout, so only
    // the mask decides the result.
    info.stx_mask = STATX_BTIME | STATX_MTIME;
    EXPECT_EQ(FileTimes::creationDate(info), Timestamp::fromUnixSeconds(100));
    info.stx_mask = STATX_MTIME;
    // 200 seconds and 500000000 nanoseconds make 200.5, so the fraction must be kept.
    EXPECT_EQ(FileTimes::creationDate(info), Timestamp::fromUnixSeconds(200.5));
    info.stx_mask = 0;
    EXPECT_EQ(FileTimes::creationDate(info), std::nullopt);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("f"));
    TestSupport::writeFile(path, "x");
    EXPECT_TRUE(FileTimes::creationDate(path).has_value());
    EXPECT_FALSE(FileTimes::creationDate(folder.filePath(QStringLiteral("missing"))).has_value());
}

TEST(XdgScreenshotSettings, ScreenshotsSubfolderWhenItExistsElsePictures)
{
    const QString pictures = QDir::home().filePath(QStringLiteral("Pictures"));
    const QString screenshots = pictures + QStringLiteral("/Screenshots");
    ASSERT_TRUE(QDir().mkpath(pictures));
    XdgScreenshotSettings settings;
    EXPECT_EQ(settings.location(), pictures);
    ASSERT_TRUE(QDir().mkpath(screenshots));
    // The same settings object gives a new answer once the subfolder exists, so the location may
    // not be remembered from the first call.
    EXPECT_EQ(settings.location(), screenshots);
    EXPECT_EQ(settings.target(), std::nullopt);
    QDir(pictures).removeRecursively();
}
