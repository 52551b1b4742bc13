/*
 * Follows the tray menu's screenshot entry through the life of a folder watch. The folder is set
 * in the fake settings and defaults before the item exists, and the menu still offers copying
 * until start() runs. It then names the folder, and offers again once the fake watch reports the
 * folder gone. The titles are read anew at each step.
 */
#include "app/status_item.h"

#include "app/app_state.h"
#include "app/menu_content.h"
#include "history/screenshot_watcher.h"
#include "history/history_fixtures.h"
#include "platform/fake/fake_platform.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList titles(const StatusItem &item)
{
    QStringList list;
    for (const MenuEntry &entry : item.content().entries())
        list.append(entry.title);
    return list;
}

} // namespace

TEST(StatusItemMenu, ScreenshotEntryFollowsTheWatchNotTheStoredPath)
{
    ScratchHistoryHome home;
    FakePlatform fake;
    QTemporaryDir shots;
    fake.fakeScreenshotSettings.locationValue = shots.path();
    fake.memoryDefaults.setString(ScreenshotKeys::screenshotFolderPath, shots.path());
    const QString copying
        = QStringLiteral("✓ Copying Screenshots from ") + QFileInfo(shots.path()).fileName();
    const QString offer = QStringLiteral("Copy Screenshots Automatically…");
    {
        // The inner block ends the item's life before resetShared() takes down the application
        // state.
        StatusItem item;
        // Stored, but never watched.
        EXPECT_TRUE(titles(item).contains(offer));
        EXPECT_FALSE(titles(item).contains(copying));

        AppState::shared().screenshots().start();
        EXPECT_TRUE(titles(item).contains(copying));

        // The folder went away: the watch ended, and the menu says so.
        fake.fakeFolderWatches.fire(shots.path(), {FolderEvent::Kind::FolderGone, {}});
        EXPECT_TRUE(titles(item).contains(offer));
        EXPECT_FALSE(titles(item).contains(copying));
    }
    AppState::resetShared();
}
