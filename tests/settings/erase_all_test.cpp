/*
 * Tests erasing all of the user's data and handing over to a fresh copy of the program. The
 * fixture fills the places that must be emptied: history, settings, login item and caches, plus a
 * link to a folder that must survive. Each test picks the alert's answer, calls confirm and looks
 * at what is left. Quitting follows later than the erase itself, so tests call settle before they
 * check how the hand-over ended.
 */
#include "app/app_state.h"
#include "canvas/document/canvas_document.h"
#include "canvas/document/canvas_document_controller.h"
#include "canvas/document/fake_view_state.h"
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
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

// Gives the canvases a fake view state, so documents can be opened and closed here without a real
// canvas view.
class CanvasDocuments : public CanvasDocumentController
{
protected:
    std::unique_ptr<CanvasViewState> makeViewState() override { return std::make_unique<FakeViewState>(); }
};

// Answers the alerts in turn.
class AnsweringAlerts : public FakeAlerts
{
public:
    QList<int> answers;

    int runModal(const AlertRequest &alert) override
    {
        shown.append(alert);
        // Takes one answer for each alert shown. The list has to hold enough of them, because
        // takeFirst needs a list that is not empty.
        return answers.takeFirst();
    }
};

// The cache variable is redirected before anything asks for the caches path, and the shared
// application is started before text is added to its store. What the constructor plants is what
// expectNothingErased later looks for, so the two must change together.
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

    // Nothing of this copy's data went, and it still records.
    void expectNothingErased() const
    {
        EXPECT_EQ(AppState::shared().store().items().size(), 1);
        EXPECT_TRUE(historyFileExists());
        EXPECT_EQ(fake.memoryDefaults.intValue(QStringLiteral("historyLimit")), 50);
        EXPECT_EQ(fake.fakeLoginItem.current, LoginItem::Status::Enabled);
        EXPECT_TRUE(QFile::exists(Paths::caches() + QStringLiteral("/previews/a.png")));
        // No new instance was asked for, so the hand-over never began.
        EXPECT_TRUE(fake.fakeWorkspace.newInstances.isEmpty());
        EXPECT_TRUE(AppState::shared().monitor().isWatching());
        EXPECT_FALSE(ClipboardMonitor::isPaused());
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
    // Runs an empty job on the save queue and waits for it, so the save queued before it has
    // written its file by the time the next line looks.
    HistoryStore::saveQueue().sync([] {});
    ASSERT_TRUE(historyFileExists());
    // Answers are button indexes: 1 cancels the question and 0 erases.
    fake.fakeAlerts.answer = 1;
    EraseAll::confirm();
    EXPECT_EQ(fake.fakeAlerts.shown.size(), 1);
    expectNothingErased();
}

TEST_F(EraseAllTest, ACanvasThatRefusesToCloseErasesNothing)
{
    HistoryStore::saveQueue().sync([] {});
    CanvasDocuments documents;
    Document *canvas = documents.openUntitledDocumentAndDisplay();
    // Marks the canvas as changed, which is what makes closing it raise a question.
    canvas->updateChangeCount(ChangeKind::Done);
    AnsweringAlerts alerts;
    fake.alerts = &alerts;
    // Declared after alerts and so run before alerts is destroyed, which keeps the platform from
    // holding a pointer to a dead object.
    const auto restore = qScopeGuard([this] { fake.alerts = &fake.fakeAlerts; });
    // "Erase", then "Cancel" at the canvas's question about its changes.
    alerts.answers = {0, 2};
    EraseAll::confirm();
    ASSERT_EQ(alerts.shown.size(), 2);
    // The answer 2 picks Cancel from these three, and 1 in the second round picks Don't Save.
    EXPECT_EQ(alerts.shown[1].buttons, (QStringList {"Save…", "Don't Save", "Cancel"}));
    EXPECT_EQ(documents.documents(), QList<Document *> {canvas});
    // Lets deferred work run first, so an erase that was merely postponed would be caught too.
    fake.settle();
    expectNothingErased();

    // Asked again, "Don't Save" lets the canvas close and the erase go on.
    alerts.answers = {0, 1};
    EraseAll::confirm();
    EXPECT_TRUE(documents.documents().isEmpty());
    EXPECT_FALSE(historyFileExists());
    EXPECT_EQ(fake.fakeWorkspace.newInstances.size(), 1);
}

TEST_F(EraseAllTest, EraseRemovesEverythingAndStartsAFreshCopy)
{
    fake.fakeAlerts.answer = 0;
    EraseAll::confirm();
    EXPECT_TRUE(AppState::shared().store().items().isEmpty());
    EXPECT_FALSE(historyFileExists());
    EXPECT_FALSE(QFile::exists(Paths::caches()));
    // The link went with the caches, but the removal did not follow it into the folder it points
    // at.
    EXPECT_TRUE(QFile::exists(m_outside.path() + QStringLiteral("/keep.txt")));
    EXPECT_EQ(fake.fakeLoginItem.current, LoginItem::Status::NotRegistered);
    EXPECT_TRUE(fake.memoryDefaults.keys().isEmpty()) << fake.memoryDefaults.keys().join(", ").toStdString();
    // Exactly one new copy was started, with no arguments.
    EXPECT_EQ(fake.fakeWorkspace.newInstances, QList<QStringList> {QStringList {}});
    // Nothing copied while the fresh copy starts is recorded.
    EXPECT_FALSE(AppState::shared().monitor().isWatching());
    EXPECT_FALSE(AppState::shared().screenshots().folder());
    // Quitting is not immediate: the count is still 0 when confirm returns and becomes 1 once
    // pending work has run.
    EXPECT_EQ(fake.fakeWorkspace.terminateCount, 0);
    fake.settle();
    EXPECT_EQ(fake.fakeWorkspace.terminateCount, 1);
}

TEST_F(EraseAllTest, AFailedStartCarriesOnAsAFreshStart)
{
    const QString shots = m_outside.path() + QStringLiteral("/Shots");
    QDir().mkpath(shots);
    fake.fakeScreenshotSettings.locationValue = shots;
    // Turns screenshot copying on, so that the last check shows it was really given up.
    ASSERT_TRUE(AppState::shared().screenshots().turnOn());
    int monitorPosts = 0;
    fake.notificationCenter.addObserver(Notifications::monitorSettingsChanged, [&] { ++monitorPosts; });
    // Makes the fake report that the new copy did not start, so this one has to stay and carry on.
    fake.fakeWorkspace.newInstanceStarts = false;
    fake.fakeAlerts.answer = 0;
    EraseAll::confirm();
    fake.settle();
    EXPECT_EQ(fake.fakeWorkspace.terminateCount, 0);
    EXPECT_TRUE(AppState::shared().monitor().isWatching());
    EXPECT_FALSE(ClipboardMonitor::isPaused());
    // An exact count over the erase and the recovery, so a lost or repeated notification fails
    // here.
    EXPECT_EQ(monitorPosts, 2);
    ASSERT_TRUE(AppState::shared().onboarding().window());
    EXPECT_EQ(AppState::shared().onboarding().shownStep(), OnboardingStep::Welcome);
    EXPECT_TRUE(AppState::shared().hotKey() && AppState::shared().hotKey()->isRegistered());
    // Screenshot copying went with the settings.
    EXPECT_FALSE(AppState::shared().screenshots().folder());
}

TEST_F(EraseAllTest, TheRunningCopysLockOutlivesTheCachesItLiesAmong)
{
    const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
    // With no runtime folder given, the lock's folder falls inside the caches. The assertion below
    // confirms it, as the test would mean nothing otherwise.
    qunsetenv("XDG_RUNTIME_DIR");
    const auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", previousRuntime); });
    const QString lock = Paths::runtime() + QStringLiteral("/lock");
    ASSERT_TRUE(lock.startsWith(Paths::caches() + QLatin1Char('/')));
    TestSupport::writeFile(lock, "");
    TestSupport::writeFile(Paths::userTemporary() + QStringLiteral("/share.png"), "png");
    fake.fakeWorkspace.newInstanceStarts = false;
    fake.fakeAlerts.answer = 0;
    EraseAll::confirm();
    fake.settle();
    EXPECT_TRUE(QFile::exists(lock));
    EXPECT_FALSE(QFile::exists(Paths::caches() + QStringLiteral("/previews")));
    EXPECT_FALSE(QFile::exists(Paths::caches() + QStringLiteral("/tmp/share.png")));
    // Asks about the link itself, where an existence check would look at its target.
    EXPECT_FALSE(QFileInfo(Paths::caches() + QStringLiteral("/link")).isSymLink());
    EXPECT_TRUE(QFile::exists(m_outside.path() + QStringLiteral("/keep.txt")));
}
