/*
 * Checks the application's commands as canvas window menus show them and as they act when
 * triggered, against a fake platform that records quits, opened addresses, alerts and copied text.
 * The fixture shares the command actions with canvas windows before a test opens one and withdraws
 * them afterwards. Tests then press keys or trigger actions, let the fake settle, and read what it
 * recorded.
 */
#include "app/app_commands.h"

#include "app/app_config.h"
#include "app/app_state.h"
#include "canvas/document/canvas_title_bar.h"
#include "canvas/document/canvas_window_fixture.h"
#include "settings/settings_window.h"
#include "settings/updates.h"
#include "ui/key_sequence_text.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

class AppCommandsTest : public CanvasWindowFixture
{
protected:
    // The menus are static state of CanvasWindow, set here so that they are in place before a test
    // body creates its canvas.
    AppCommandsTest() { CanvasWindow::setSharedMenus(commands.fileActions(), commands.editActions(), {}); }
    ~AppCommandsTest() override
    {
        // Members are destroyed after this body, so the shared menus let go of the actions while
        // `commands` is still alive, and the next test starts without them.
        CanvasWindow::setSharedMenus({}, {}, {});
        AppState::resetShared();
        Updates::resetShared();
    }

    // Returns null when no top entry has exactly this title, so callers check before using the
    // menu.
    static QMenu *barMenu(CanvasDocument *document, const QString &title)
    {
        for (QAction *top : document->window()->titleBar()->menuBar()->actions()) {
            if (top->text() == title)
                return top->menu();
        }
        return nullptr;
    }

    AppCommands commands;
};

} // namespace

// The application menu's commands end File and Edit, as Linux programs place them.
TEST_F(AppCommandsTest, QuitEndsFileAndSettingsEndsEdit)
{
    CanvasDocument *document = newCanvas();
    const struct
    {
        QString menu;
        QString title;
        QKeySequence keys;
    } cases[] = {
        {"File", "Quit Tavelko", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"Edit", "Settings…", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
    };
    for (const auto &c : cases) {
        QMenu *menu = barMenu(document, c.menu);
        ASSERT_TRUE(menu) << c.menu.toStdString();
        const QList<QAction *> actions = menu->actions();
        // The last entry and the one before it are read below, so index size - 2 has to be valid.
        ASSERT_GE(actions.size(), 2);
        EXPECT_EQ(actions.last()->text(), menuEntryText(c.title, c.keys[0]));
        EXPECT_EQ(actions.last()->shortcut(), c.keys);
        EXPECT_TRUE(actions[actions.size() - 2]->isSeparator()) << c.menu.toStdString();
    }

    // Their keys work in the canvas window.
    document->window()->show();
    // A window's shortcuts answer only while it is active, so this comes before the key clicks.
    activate(document);
    QTest::keyClick(document->window(), Qt::Key_Q, Qt::ControlModifier);
    // The fake only counts the request to quit, which lets the test go on to the settings key.
    EXPECT_EQ(m_fake.fakeWorkspace.terminateCount, 1);
    QTest::keyClick(document->window(), Qt::Key_Comma, Qt::ControlModifier);
    m_fake.settle();
    EXPECT_TRUE(AppState::shared().settingsWindow().isVisible());
    AppState::shared().settingsWindow().hide();
}

// Every entry of the canvas window's menus that has keys shows them in the keys column as every
// other shortcut is written, never in Qt's own words.
TEST_F(AppCommandsTest, EveryMenuEntryWritesItsKeysInOneWay)
{
    CanvasDocument *document = newCanvas();
    // Counts the entries checked. Without the floor of 10 at the end, menus that had lost their
    // shortcuts would pass with nothing compared.
    int keyed = 0;
    for (QAction *top : document->window()->titleBar()->menuBar()->actions()) {
        QMenu *menu = top->menu();
        ASSERT_TRUE(menu);
        // Emitted by hand because the menu is never opened here, and entries may be brought up to
        // date on this signal.
        Q_EMIT menu->aboutToShow();
        for (QAction *entry : menu->actions()) {
            if (entry->shortcut().isEmpty())
                continue;
            ++keyed;
            const QString text = entry->text();
            EXPECT_TRUE(text.contains(QLatin1Char('\t'))) << text.toStdString();
            // Takes everything after the first tab, so a stray second tab in an entry fails as
            // well.
            EXPECT_EQ(text.section(QLatin1Char('\t'), 1), keyChordText(entry->shortcut()[0]))
                << text.toStdString();
        }
    }
    EXPECT_GE(keyed, 10);
}

// Help is asked for twice, first with the address opening and then failing. Both attempts are
// recorded, but only the failure shows an alert. No canvas window is open, so the alert stands
// alone.
TEST_F(AppCommandsTest, HelpThatCannotOpenSaysSoAndOffersTheAddress)
{
    for (const bool opens : {true, false}) {
        m_fake.fakeWorkspace.urlOpens = opens;
        // Chooses the first button, Copy Address, which is why the pasteboard ends up holding the
        // support page.
        m_fake.fakeAlerts.answer = 0;
        commands.helpAction()->trigger();
        m_fake.settle();
    }
    EXPECT_EQ(m_fake.fakeWorkspace.openedUrls,
        (QList<QUrl> {QUrl(AppConfig::supportPage), QUrl(AppConfig::supportPage)}));
    ASSERT_EQ(m_fake.fakeAlerts.shown, QList<AlertRequest> {AppCommands::helpFailedAlert()});
    EXPECT_TRUE(AppCommands::helpFailedAlert().informativeText.endsWith(AppConfig::supportPage));
    EXPECT_EQ(m_fake.fakeAlerts.shown.first().buttons.first(), "Copy Address");
    EXPECT_EQ(m_fake.fakePasteboard.string(), AppConfig::supportPage);
}

// Asked from a canvas window, the alert is that window's own, so it stays above it.
TEST_F(AppCommandsTest, HelpThatCannotOpenSaysSoOnTheWindowItWasAskedFrom)
{
    CanvasDocument *document = newCanvas();
    document->window()->show();
    activate(document);
    m_fake.fakeWorkspace.urlOpens = false;
    commands.helpAction()->trigger();
    m_fake.settle();
    // The alert went to the active canvas window as a sheet, so the list of standalone alerts
    // stays empty.
    EXPECT_TRUE(m_fake.fakeAlerts.shown.isEmpty());
    ASSERT_EQ(m_fake.fakeAlerts.sheets.size(), 1);
    EXPECT_EQ(m_fake.fakeAlerts.sheets.first().window, document->window());
    EXPECT_EQ(m_fake.fakeAlerts.sheets.first().alert, AppCommands::helpFailedAlert());
    // The sheet is answered after it has been shown, unlike the standalone alert with its preset
    // answer; 0 is again the copying button.
    m_fake.fakeAlerts.answerSheet(0);
    EXPECT_EQ(m_fake.fakePasteboard.string(), AppConfig::supportPage);
}
