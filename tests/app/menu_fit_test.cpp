/*
 * Opens menus and one combo box list, and measures their rows through MenuFit instead of comparing
 * pictures. Each entry of the test's table is a function that returns an OpenList: the widget, its
 * rows and, where the menu was made for that opening, its ownership. The test runs the whole table
 * for two fonts and, within each font, for the dark and then the light look. The fixture hands the
 * commands' actions to the shared window menus before a window exists and undoes all shared state
 * afterwards, because settings, application state and font outlive a single test.
 */
#include "app/app_commands.h"
#include "app/app_state.h"
#include "app/status_item.h"
#include "canvas/board/board_widget.h"
#include "canvas/board/canvas_view.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/board/item_menu.h"
#include "canvas/document/canvas_controller.h"
#include "canvas/document/canvas_document.h"
#include "canvas/document/canvas_document_controller.h"
#include "canvas/document/canvas_settings.h"
#include "canvas/document/canvas_title_bar.h"
#include "canvas/document/canvas_window.h"
#include "canvas/model/canvas_store.h"
#include "history-panel/history_panel_controller.h"
#include "history-panel/history_view.h"
#include "history/history_fixtures.h"
#include "history/history_store.h"
#include "platform/fake/fake_platform.h"
#include "settings/settings_window.h"
#include "ui/menu_fit.h"
#include "ui/text_styles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One open list of the table: a menu, or a combo box's list.
struct OpenList
{
    // The widget that is measured and grabbed: the menu itself, or the popup window around the
    // combo box's view.
    QWidget *list = nullptr;
    QList<MenuFit::Row> rows;
    // Stays null for the combo box's list, which has no actions to look through for check marks.
    QMenu *menu = nullptr;
    // Menus made for one opening, deleted after it.
    std::unique_ptr<QMenu> owned;
};

// The menu must not be null, as its signal is emitted at once. Pass made as true only for a menu
// nobody else deletes: the returned OpenList then owns it, and it goes away at the end of the
// loop's round.
OpenList opened(QMenu *menu, bool made = false)
{
    // What opening does to the menu (its entries, palette, size), without a pointer grab.
    Q_EMIT menu->aboutToShow();
    // The size is taken after the signal, since handlers of aboutToShow may still change the
    // entries.
    menu->adjustSize();
    OpenList open;
    open.list = open.menu = menu;
    open.rows = MenuFit::rows(*menu);
    if (made)
        open.owned.reset(menu);
    return open;
}

// Looks at the direct entries only and needs the exact title; gives null when no entry with a
// submenu matches.
QMenu *submenu(const QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

void saveScreenshot(QWidget *list, const QString &name)
{
    // A folder that already exists is fine for mkpath, and a picture that cannot be saved does not
    // fail the test.
    QDir().mkpath(QStringLiteral(TAVELKO_BUILD_DIR "/screenshots"));
    list->grab().save(QStringLiteral(TAVELKO_BUILD_DIR "/screenshots/") + name);
}

class MenuFitTest : public ::testing::Test
{
protected:
    MenuFitTest()
    {
        CanvasSettings::resetShared();
        // As the application sets them up at start.
        CanvasWindow::setSharedMenus(commands.fileActions(), commands.editActions(), {commands.helpAction()});
    }
    ~MenuFitTest() override
    {
        // The shared menus hold actions of the commands member, so they are emptied here, before
        // the members are destroyed.
        CanvasWindow::setSharedMenus({}, {}, {});
        for (Document *document : documents.documents())
            document->close();
        AppState::resetShared();
        // The font belongs to the whole process; without this, later tests would start with the
        // one set last.
        QApplication::setFont(m_desktopFont);
        QApplication::processEvents();
        CanvasSettings::resetShared();
    }

    CanvasDocument *canvas()
    {
        // The canvas has to be shown first, because first() needs a list that is not empty.
        AppState::shared().canvas().showCanvas();
        return AppState::shared().canvas().canvasDocuments().first();
    }

    // Members are built from top to bottom and destroyed in reverse, so the scratch home and the
    // fake platform stand for as long as the controller and the commands.
    ScratchHistoryHome home;
    FakePlatform fake;
    CanvasDocumentController documents;
    AppCommands commands;
    // Read while the fixture is being built, before the test body can change the application's
    // font.
    const QFont m_desktopFont = QApplication::font();
};

} // namespace

// Every menu of the application and the settings' combo-box list, in both canvas looks, with the
// desktop's font and with the interface font: each row's text and keys fit, check marks show,
// the panel has an edge against the dark canvas, and all are drawn in one font size. The board
// first shows text in the interface family at the menus' size, as a canvas may.
TEST_F(MenuFitTest, EveryMenuFitsItsLabelsAndKeysInBothLooksAndFonts)
{
    // The "row" entry below opens the menu of the first history item, so there must be one.
    AppState::shared().store().addText(QStringLiteral("Add this to a canvas"), QStringLiteral("Editor"));
    StatusItem tray;
    CanvasDocument *document = canvas();
    CanvasWindow *window = document->window();
    CanvasTitleBar *strip = window->titleBar();
    CanvasItem poster;
    poster.id = QUuid::createUuid();
    poster.text = QStringLiteral("Export as Image… Show Clipboard History");
    poster.fill = QStringLiteral("clear");
    poster.font = interfaceFamily();
    // QFontInfo gives the size in pixels even for a font that was set in points, where
    // QFont::pixelSize() would return -1.
    poster.fontSize = QFontInfo(QApplication::font()).pixelSize();
    poster.x = 40;
    poster.y = 80;
    poster.width = 500;
    poster.height = 60;
    // The copy needs its own id, and y = 200 puts it clear of the poster, which ends at 80 + 60 =
    // 140.
    CanvasItem note = poster;
    note.id = QUuid::createUuid();
    note.fill.reset();
    note.font.reset();
    note.color = QStringLiteral("yellow");
    note.y = 200;
    document->store().setItems({poster, note});
    fake.settle();
    // Grabbing renders the window, so the board has drawn its text before a menu is measured.
    window->grab();

    // The entry is looked up by title at each opening. A missing one gives an empty OpenList,
    // whose null widget stops the test at ASSERT_TRUE.
    const auto menuBarMenu = [strip](const QString &title) {
        return [strip, title] {
            for (QAction *entry : strip->menuBar()->actions()) {
                if (entry->menu() && entry->text() == title)
                    return opened(entry->menu());
            }
            return OpenList {};
        };
    };
    const QList<std::pair<QString, std::function<OpenList()>>> lists {
        {"more", [strip] { return opened(strip->moreMenu()); }},
        {"share", [strip] { return opened(submenu(strip->moreMenu(), QStringLiteral("Share"))); }},
        {"file", menuBarMenu(QStringLiteral("File"))},
        {"edit", menuBarMenu(QStringLiteral("Edit"))},
        {"help", menuBarMenu(QStringLiteral("Help"))},
        {"tray", [&tray] { return opened(tray.menu()); }},
        {"row",
            [] {
                auto *view = AppState::shared().panel().panel().findChild<HistoryView *>();
                return opened(view->contextMenu(AppState::shared().store().items().first()), true);
            }},
        {"item",
            [document, window, note] {
                return opened(toMenu(itemMenu(note, false, &document->store(), document->viewport()),
                                  window->findChild<BoardWidget *>()),
                    true);
            }},
        {"limit",
            [] {
                auto *combo = AppState::shared().settingsWindow().findChild<QComboBox *>();
                combo->showPopup();
                OpenList open;
                // The rows are read while the popup is up; hidePopup() comes after.
                open.list = combo->view()->window();
                open.rows = MenuFit::rows(*combo);
                combo->hidePopup();
                return open;
            }},
    };

    const QList<std::pair<QString, std::function<void()>>> fonts {
        {"desktop", [this] { QApplication::setFont(m_desktopFont); }}, {"interface", useInterfaceFont}};
    for (const auto &[fontName, useFont] : fonts) {
        useFont();
        // One set for each font, filled across both looks and all lists: a single row at 12 pixels
        // among rows at 13 makes two sizes and fails.
        QSet<int> sizes;
        for (const bool light : {false, true}) {
            // The button toggles, so it is clicked only when the stored look differs from the
            // wanted one; no stored value counts as dark. The second font starts in the light look
            // the first one ended with, and one click brings back dark.
            if (document->store().meta.light.value_or(false) != light)
                strip->button("theme")->click();
            // Read after the click, so that it belongs to the look being measured.
            const QColor behind = window->findChild<CanvasView *>()->backgroundColour();
            for (const auto &[name, open] : lists) {
                const QString look = light ? QStringLiteral("light") : QStringLiteral("dark");
                SCOPED_TRACE(QStringList({name, look, fontName}).join(QLatin1Char(' ')).toStdString());
                OpenList list = open();
                ASSERT_TRUE(list.list);
                ASSERT_FALSE(list.rows.isEmpty());
                const QStringList faults = MenuFit::textFaults(list.rows, *list.list);
                EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
                for (const MenuFit::Row &row : list.rows)
                    sizes.insert(MenuFit::drawnPixelSize(row, *list.list));
                if (!light) {
                    EXPECT_GE(MenuFit::edgeContrast(list.list->grab().toImage(), behind), 30);
                    for (QAction *action : list.menu ? list.menu->actions() : QList<QAction *>()) {
                        if (action->isCheckable()) {
                            EXPECT_GE(MenuFit::checkMarkContrast(*list.menu, action), 100)
                                << action->text().toStdString();
                        }
                    }
                }
                saveScreenshot(list.list, QStringLiteral("menu_%1_%2_%3.png").arg(name, look, fontName));
            }
        }
        EXPECT_EQ(sizes.size(), 1) << fontName.toStdString() << " font: rows drawn in " << sizes.size()
                                   << " sizes";
    }
}
