#include "app/app_state.h"
#include "history/clipboard_monitor.h"
#include "history/history_store.h"
#include "history/hot_key.h"
#include "history/hot_key_fixture.h"
#include "history/screenshot_watcher.h"
#include "platform/paths.h"
#include "settings/erase_all.h"
#include "settings/onboarding_controller.h"
#include "settings/updates.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class EraseAllTest : public HotKeyFixture
{
protected:
    EraseAllTest()
        : m_previousCache(qgetenv("XDG_CACHE_HOME"))
    {
        qputenv("XDG_CACHE_HOME", m_cache.path().toUtf8());
        AppState::shared().start();
        AppState::shared().store().addText(QStringLiteral("secret"), std::nullopt);
        fake.memoryDefaults.setInt(QStringLiteral("historyLimit"), 50);
        fake.memoryDefaults.setBool(OnboardingKeys::onboardingDone, true);
        fake.fakeLoginItem.current = LoginItem::Status::Enabled;
        QDir().mkpath(Paths::caches() + QStringLiteral("/previews"));
        TestSupport::writeFile(Paths::caches() + QStringLiteral("/previews/a.png"), "png");
        // A link out of the folder: what it points at is not ours to remove.
        TestSupport::writeFile(m_outside.path() + QStringLiteral("/keep.txt"), "keep");
        QFile::link(m_outside.path(), Paths::caches() + QStringLiteral("/link"));
    }
    ~EraseAllTest() override
    {
        Updates::resetShared();
        qputenv("XDG_CACHE_HOME", m_previousCache);
    }

    bool historyFileExists() const
    {
        return QFile::exists(HistoryStore::dataFolder() + QStringLiteral("/items.json"));
    }

    QTemporaryDir m_cache;
    QTemporaryDir m_outside;
    QByteArray m_previousCache;
};

} // namespace

TEST_F(EraseAllTest, CancelErasesNothing)
{
    HistoryStore::saveQueue().sync([] {});
    ASSERT_TRUE(historyFileExists());
    fake.fakeAlerts.answer = 1;
    EraseAll::confirm();
    EXPECT_EQ(fake.fakeAlerts.shown.size(), 1);
    EXPECT_EQ(AppState::shared().store().items().size(), 1);
    EXPECT_TRUE(historyFileExists());
    EXPECT_EQ(fake.memoryDefaults.intValue(QStringLiteral("historyLimit")), 50);
    EXPECT_EQ(fake.fakeLoginItem.current, LoginItem::Status::Enabled);
    EXPECT_TRUE(QFile::exists(Paths::caches()));
    EXPECT_TRUE(fake.fakeWorkspace.newInstances.isEmpty());
}

TEST_F(EraseAllTest, EraseRemovesEverythingAndStartsAFreshCopy)
{
    fake.fakeAlerts.answer = 0;
    EraseAll::confirm();
    EXPECT_TRUE(AppState::shared().store().items().isEmpty());
    EXPECT_FALSE(historyFileExists());
    EXPECT_FALSE(QFile::exists(Paths::caches()));
    EXPECT_TRUE(QFile::exists(m_outside.path() + QStringLiteral("/keep.txt")));
    EXPECT_EQ(fake.fakeLoginItem.current, LoginItem::Status::NotRegistered);
    EXPECT_TRUE(fake.memoryDefaults.keys().isEmpty()) << fake.memoryDefaults.keys().join(", ").toStdString();
    EXPECT_EQ(fake.fakeWorkspace.newInstances, QList<QStringList> {QStringList {}});
    // Nothing copied while the fresh copy starts is recorded.
    EXPECT_FALSE(AppState::shared().monitor().isPolling());
    EXPECT_FALSE(AppState::shared().screenshots().folder());
    EXPECT_EQ(fake.fakeWorkspace.terminateCount, 0);
    fake.settle();
    EXPECT_EQ(fake.fakeWorkspace.terminateCount, 1);
}

TEST_F(EraseAllTest, AFailedStartCarriesOnAsAFreshStart)
{
    const QString shots = m_outside.path() + QStringLiteral("/Shots");
    QDir().mkpath(shots);
    fake.fakeScreenshotSettings.locationValue = shots;
    ASSERT_TRUE(AppState::shared().screenshots().turnOn());
    int monitorPosts = 0;
    fake.notificationCenter.addObserver(Notifications::monitorSettingsChanged, [&] { ++monitorPosts; });
    fake.fakeWorkspace.newInstanceStarts = false;
    fake.fakeAlerts.answer = 0;
    EraseAll::confirm();
    fake.settle();
    EXPECT_EQ(fake.fakeWorkspace.terminateCount, 0);
    EXPECT_TRUE(AppState::shared().monitor().isPolling());
    EXPECT_FALSE(ClipboardMonitor::isPaused());
    EXPECT_EQ(monitorPosts, 2);
    ASSERT_TRUE(AppState::shared().onboarding().window());
    EXPECT_EQ(AppState::shared().onboarding().shownStep(), OnboardingStep::Welcome);
    EXPECT_TRUE(AppState::shared().hotKey() && AppState::shared().hotKey()->isRegistered());
    // Screenshot copying went with the settings.
    EXPECT_FALSE(AppState::shared().screenshots().folder());
}
