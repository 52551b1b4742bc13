#include "app/app_state.h"
#include "history/clipboard_monitor.h"
#include "history/history_store.h"
#include "history/hot_key_fixture.h"
#include "history/screenshot_watcher.h"
#include "platform/notification_center.h"
#include "settings/about_settings.h"
#include "settings/app_icon.h"
#include "settings/app_version.h"
#include "settings/palettes.h"
#include "settings/settings_window.h"
#include "settings/updates.h"
#include "ui/overlays.h"
#include "ui/shortcut_recorder.h"
#include "ui/shortcut_recorder_model.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

class SettingsWindowTest : public HotKeyFixture
{
protected:
    SettingsWindowTest()
        : m_previousHome(qgetenv("HOME"))
    {
        qputenv("HOME", m_home.path().toUtf8());
        if (QWidget *hud = currentHUDPanel())
            hud->hide();
    }
    static bool hudShown() { return currentHUDPanel() && currentHUDPanel()->isVisible(); }
    ~SettingsWindowTest() override
    {
        AppState::resetShared();
        Updates::resetShared();
        qputenv("HOME", m_previousHome);
    }

    SettingsWindow &window()
    {
        SettingsWindow &window = AppState::shared().settingsWindow();
        window.show();
        return window;
    }
    // The tab, shown.
    QWidget *tab(const char *name)
    {
        QWidget *page = window().findChild<QWidget *>(QLatin1String(name));
        window().tabs()->setCurrentWidget(page);
        QApplication::processEvents();
        return page;
    }
    template <typename T> T *control(const char *tabName, const QString &text)
    {
        for (T *widget : tab(tabName)->findChildren<T *>()) {
            if (widget->text() == text)
                return widget;
        }
        ADD_FAILURE() << "no control " << text.toStdString();
        return nullptr;
    }
    void click(QAbstractButton *button)
    {
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isVisibleTo(button->window())) << button->text().toStdString();
        // A check box takes clicks on its box and text, at its left.
        const QPoint where
            = qobject_cast<QCheckBox *>(button) ? QPoint(8, button->height() / 2) : button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, {}, where);
    }
    int posts(const QString &name)
    {
        int count = 0;
        fake.notificationCenter.addObserver(name, [&count] { ++count; });
        return count;
    }

    QTemporaryDir m_home;
    QByteArray m_previousHome;
};

} // namespace

TEST_F(SettingsWindowTest, OneFramedWindowWithFiveTabs)
{
    SettingsWindow &settings = window();
    EXPECT_EQ(settings.objectName(), "Settings");
    EXPECT_EQ(settings.windowTitle(), "Tavelko Settings");
    EXPECT_FALSE(settings.windowFlags() & Qt::FramelessWindowHint);
    QStringList titles;
    for (int i = 0; i < settings.tabs()->count(); ++i) {
        titles << settings.tabs()->tabText(i);
        EXPECT_FALSE(settings.tabs()->tabIcon(i).isNull());
    }
    EXPECT_EQ(titles, (QStringList {"General", "Clipboard", "Screenshots", "Shortcuts", "About"}));
    EXPECT_EQ(&AppState::shared().settingsWindow(), &settings);
    // The height follows the tab shown.
    const int general = settings.height();
    settings.tabs()->setCurrentIndex(3);
    EXPECT_LT(settings.height(), general);
}

TEST_F(SettingsWindowTest, ClipboardControls)
{
    int monitorPosts = 0;
    fake.notificationCenter.addObserver(Notifications::monitorSettingsChanged, [&] { ++monitorPosts; });

    auto *limit = tab("Clipboard")->findChild<QComboBox *>();
    ASSERT_TRUE(limit);
    EXPECT_EQ(limit->currentText(), "200");
    limit->setCurrentIndex(0);
    Q_EMIT limit->activated(0);
    EXPECT_EQ(fake.memoryDefaults.intValue("historyLimit"), 50);

    QCheckBox *sleep = control<QCheckBox>("Clipboard", "Start fresh after a night's sleep");
    EXPECT_TRUE(sleep->isChecked());
    click(sleep);
    EXPECT_EQ(fake.memoryDefaults.boolValue("clearAfterSleep"), false);

    QCheckBox *pause = control<QCheckBox>("Clipboard", "Pause saving copies");
    click(pause);
    EXPECT_TRUE(ClipboardMonitor::isPaused());
    EXPECT_EQ(monitorPosts, 1);
    EXPECT_TRUE(hudShown());
    // A pause from elsewhere moves the box, with no heads-up and no second post.
    ClipboardMonitor::setPaused(false);
    EXPECT_EQ(monitorPosts, 2);
    EXPECT_FALSE(pause->isChecked());
    EXPECT_EQ(monitorPosts, 2);
}

TEST_F(SettingsWindowTest, PausedHUDFromTheTabOnly)
{
    QCheckBox *pause = control<QCheckBox>("Clipboard", "Pause saving copies");
    ClipboardMonitor::setPaused(true);
    EXPECT_TRUE(pause->isChecked());
    EXPECT_FALSE(hudShown());
    click(pause);
    EXPECT_FALSE(ClipboardMonitor::isPaused());
    EXPECT_TRUE(hudShown());
}

TEST_F(SettingsWindowTest, SaveAgainRemovesEveryCopyOfTheName)
{
    fake.memoryDefaults.setStringList("ignoredApps", {"Vault", "Notes", "Vault"});
    fake.notificationCenter.post(Notifications::monitorSettingsChanged);
    EXPECT_FALSE(tab("Clipboard")->findChild<QLabel *>("noIgnoredApps"));
    auto *vault = tab("Clipboard")->findChild<QPushButton *>("Vault");
    click(vault);
    EXPECT_EQ(fake.memoryDefaults.stringListValue("ignoredApps"), QStringList {"Notes"});
    click(tab("Clipboard")->findChild<QPushButton *>("Notes"));
    EXPECT_EQ(fake.memoryDefaults.stringListValue("ignoredApps"), QStringList {});
    EXPECT_TRUE(tab("Clipboard")->findChild<QLabel *>("noIgnoredApps"));
}

TEST_F(SettingsWindowTest, ClearHistoryAsksAndKeepsPins)
{
    HistoryStore &store = AppState::shared().store();
    store.addText(QStringLiteral("kept"), std::nullopt);
    store.togglePin(store.items().first().id);
    store.addText(QStringLiteral("gone"), std::nullopt);
    fake.fakeAlerts.answer = 1;
    click(control<QPushButton>("Clipboard", "Clear History…"));
    EXPECT_EQ(store.items().size(), 2);
    fake.fakeAlerts.answer = 0;
    click(control<QPushButton>("Clipboard", "Clear History…"));
    ASSERT_EQ(store.items().size(), 1);
    EXPECT_EQ(store.items().first().text, "kept");
    EXPECT_EQ(fake.fakeAlerts.shown.last().messageText, "Clear your clipboard history?");
}

TEST_F(SettingsWindowTest, ScreenshotButtonBothWays)
{
    const QString folder = m_home.path() + QStringLiteral("/Shots");
    QDir().mkpath(folder);
    fake.fakeScreenshotSettings.locationValue = folder;
    QPushButton *button = control<QPushButton>("Screenshots", "Turn On…");
    auto *watching = tab("Screenshots")->findChild<QLabel *>("watching");
    EXPECT_FALSE(watching->isVisibleTo(&window()));
    ASSERT_TRUE(AppState::shared().screenshots().turnOn());
    EXPECT_EQ(button->text(), "Turn Off");
    EXPECT_EQ(watching->text(), "~/Shots");
    fake.memoryDefaults.setData("screenshotFolderBookmark", "x");
    click(button);
    EXPECT_EQ(button->text(), "Turn On…");
    EXPECT_FALSE(fake.memoryDefaults.contains("screenshotFolderPath"));
    EXPECT_FALSE(fake.memoryDefaults.contains("screenshotFolderBookmark"));
    EXPECT_FALSE(watching->isVisibleTo(&window()));
}

TEST_F(SettingsWindowTest, LoginToggle)
{
    QCheckBox *login = control<QCheckBox>("General", "Open Tavelko when you log in");
    auto *failure = tab("General")->findChild<QLabel *>("loginFailure");
    EXPECT_FALSE(login->isChecked());

    click(login);
    EXPECT_EQ(fake.fakeLoginItem.current, LoginItem::Status::Enabled);
    EXPECT_FALSE(failure->isVisibleTo(&window()));

    click(login);
    EXPECT_EQ(fake.fakeLoginItem.current, LoginItem::Status::NotRegistered);

    // A failure names the layer's error and the box returns to the real state.
    fake.fakeLoginItem.failure = QStringLiteral("the folder is read-only");
    click(login);
    EXPECT_FALSE(login->isChecked());
    EXPECT_TRUE(failure->isVisibleTo(&window()));
    EXPECT_EQ(failure->text(), "Tavelko couldn't be set to open at login: the folder is read-only");
    EXPECT_FALSE(control<QPushButton>("General", "Open Startup Applications")->isVisibleTo(&window()));

    // Only the status that asks for approval shows the approval row.
    fake.fakeLoginItem.failure.reset();
    fake.fakeLoginItem.afterRegister = LoginItem::Status::RequiresApproval;
    click(login);
    EXPECT_TRUE(login->isChecked());
    EXPECT_TRUE(control<QPushButton>("General", "Open Startup Applications")->isVisibleTo(&window()));
    EXPECT_FALSE(failure->isVisibleTo(&window()));
}

TEST_F(SettingsWindowTest, AutoPasteTurnOnAsksForTrust)
{
    QPushButton *turnOn = control<QPushButton>("General", "Turn On…");
    click(turnOn);
    EXPECT_EQ(fake.fakeAccessibility.requestCount, 1);
    fake.fakeAccessibility.trusted = true;
    AppState::shared().settingsWindow().findChild<QWidget *>("General")->hide();
    AppState::shared().settingsWindow().findChild<QWidget *>("General")->show();
    EXPECT_FALSE(turnOn->isVisibleTo(&window()));
}

TEST_F(SettingsWindowTest, EraseAllAsksWithAWarning)
{
    fake.fakeAlerts.answer = 1;
    click(control<QPushButton>("General", "Erase All Tavelko Data…"));
    ASSERT_EQ(fake.fakeAlerts.shown.size(), 1);
    EXPECT_EQ(fake.fakeAlerts.shown.first().messageText, "Erase all Tavelko data?");
    EXPECT_EQ(fake.fakeAlerts.shown.first().style, AlertRequest::Style::Warning);
    EXPECT_TRUE(fake.fakeWorkspace.newInstances.isEmpty());
}

TEST_F(SettingsWindowTest, ShortcutRecordersAndFooters)
{
    const auto recorders = tab("Shortcuts")->findChildren<ShortcutRecorder *>();
    ASSERT_EQ(recorders.size(), 2);
    EXPECT_EQ(recorders[0]->model().slot(), Shortcut::Slot::History);
    EXPECT_EQ(recorders[1]->model().slot(), Shortcut::Slot::Canvas);
    QStringList texts;
    for (const QLabel *label : window().findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Tavelko lives in the tray. Press Alt+V anytime to open your history."));
    EXPECT_TRUE(
        texts.contains("Each new screenshot goes straight onto your clipboard, so you can paste it with "
                       "Ctrl+V. Press Alt+Shift+V to drop the latest one onto your canvas."));
}

TEST_F(SettingsWindowTest, AboutLinksAndVersion)
{
    window();
    QLabel *support = tab("About")->findChild<QLabel *>("Support");
    ASSERT_TRUE(support);
    Q_EMIT support->linkActivated(AboutSettings::links("https://tavelko.quorint.com/")[1].second.toString());
    EXPECT_EQ(fake.fakeWorkspace.openedUrls, QList<QUrl> {QUrl("https://tavelko.quorint.com/support/")});
    QStringList titles;
    for (const auto &[title, url] : AboutSettings::links("https://tavelko.quorint.com/"))
        titles << title + " " + url.toString();
    EXPECT_EQ(titles,
        (QStringList {"Website https://tavelko.quorint.com/", "Support https://tavelko.quorint.com/support/",
            "Privacy https://tavelko.quorint.com/privacy/", "Terms https://tavelko.quorint.com/terms/"}));
    EXPECT_EQ(
        tab("About")->findChild<QLabel *>("version")->text(), "Version " + AppVersion::bundleVersionText());
    EXPECT_EQ(AppVersion::bundleVersionText("", ""), "1.0 (1)");
    EXPECT_EQ(AppVersion::bundleVersionText("2.3", ""), "2.3 (1)");
    EXPECT_EQ(AppVersion::bundleVersionText("", "45"), "1.0 (45)");
}

TEST_F(SettingsWindowTest, ScreenshotsOfEachTab)
{
    QApplication::setWindowIcon(appIcon());
    for (const bool dark : {false, true}) {
        const QPalette palette = screenshotPalette(dark);
        QApplication::setPalette(palette);
        AppState::resetShared();
        fake.memoryDefaults.setStringList("ignoredApps", {"Password Vault"});
        SettingsWindow &settings = window();
        for (int i = 0; i < settings.tabs()->count(); ++i) {
            settings.tabs()->setCurrentIndex(i);
            QApplication::processEvents();
            const QImage shot = settings.grab().toImage();
            const QString path = QStringLiteral(TAVELKO_BUILD_DIR "/settings_%1_%2.png")
                                     .arg(settings.tabs()->tabText(i).toLower(), dark ? "dark" : "light");
            EXPECT_TRUE(shot.save(path));
        }
    }
    QApplication::setPalette(QApplication::style()->standardPalette());
    QApplication::setWindowIcon(QIcon());
}
