/*
 * Checks the item menu at two levels: the list of ItemMenuEntry values that itemMenu builds for an
 * item, and the QMenu made from such a list. Most tests build the entries, compare titles or run
 * an entry's command, and then look at the store, the undo manager, the pasteboard or the opened
 * addresses. The last three work on a real menu, where pixels of a grabbed image and the state of
 * its actions show what a user would see.
 */
#include "board_test_support.h"

#include "canvas/board/item_menu.h"
#include "canvas/document/canvas_window.h"
#include "platform/pasteboard.h"
#include "platform/platform.h"
#include "platform/undo_manager.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>

using namespace BoardTest;

namespace {

// Flattens a menu to one string per entry so that order, separators and submenus can be compared
// at once: a separator becomes "-" and a submenu's title gains ">".
QStringList titles(const QList<ItemMenuEntry> &entries)
{
    QStringList out;
    for (const ItemMenuEntry &entry : entries)
        out.append(entry.type == ItemMenuEntry::Type::Separator ? QStringLiteral("-")
                : entry.type == ItemMenuEntry::Type::Submenu    ? entry.title + QStringLiteral(">")
                                                                : entry.title);
    return out;
}

// Reads the text as Latin-1, so it suits plain ASCII titles only; one with an ellipsis would come
// out wrong.
QStringList split(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char('|'));
}

// Starts as a note; dropping the colour and clearing the fill makes it a text box. Its menu then
// has no background or drawing entries.
CanvasItem textBox()
{
    CanvasItem item = CanvasTest::note(100, 100, 260, 60);
    item.color.reset();
    item.fill = QStringLiteral("clear");
    return item;
}

class ItemMenuTest : public BoardFixture
{
protected:
    ItemMenuTest() { store.setUndoManager(&undo); }

    QList<ItemMenuEntry> menuOf(const CanvasItem &item, bool zoomed = false)
    {
        return itemMenu(item, zoomed, &store, &viewport);
    }
    // Runs the entry with the given title, or the choice named sub inside its submenu. The menu is
    // built anew from the item passed in, which may be an older copy than the store's. A title or
    // choice that is not found fails the test, so a renamed entry cannot pass unnoticed.
    void trigger(const CanvasItem &item, const QString &title, const QString &sub = {})
    {
        for (const ItemMenuEntry &entry : menuOf(item)) {
            if (entry.title != title)
                continue;
            if (sub.isEmpty()) {
                entry.command();
                return;
            }
            // When no choice matches, the search goes on and ends at the failure below.
            for (const ItemMenuEntry &choice : entry.submenu)
                if (choice.title == sub)
                    return choice.command();
        }
        ADD_FAILURE() << "no entry " << title.toStdString();
    }

    UndoManager undo;
};

} // namespace

TEST_F(ItemMenuTest, EntriesByKind)
{
    CanvasItem pic = CanvasTest::picture(0, 0);
    CanvasItem cropped = pic;
    cropped.crop = QRectF(0, 0, 0.5, 0.5);
    CanvasItem link;
    link.kind = QStringLiteral("link");
    link.url = QStringLiteral("https://example.com");
    CanvasItem previewed = link;
    // Having a preview image already is what takes "Load Preview" out of the menu.
    previewed.linkImage = QStringLiteral("a.png");
    CanvasItem notWeb = link;
    // The menu still offers "Open Link" for this address; whether it opens is decided when the
    // command runs.
    notWeb.url = QStringLiteral("ftp://example.com");
    CanvasItem ink;
    ink.kind = QStringLiteral("ink");
    // The group is what puts "Ungroup" at the head of the ink item's menu.
    ink.group = QUuid::createUuid();
    CanvasItem note = CanvasTest::note(0, 0);
    CanvasItem solid = note;
    solid.fill = QStringLiteral("solid");
    CanvasItem coloured = textBox();
    coloured.color = QStringLiteral("sky");
    // The ellipsis in a plain char literal is stored as several bytes, so this text must be read
    // with fromUtf8. The picture entries below are ASCII and can use QLatin1String.
    const char *common = "Duplicate|Bring to Front|Send to Back|-|Copy|Share\u2026>|Delete";
    const char *pictureTail = "|-|Crop|-|Original Size|Restore Proportions|-|Rotate Right|Rotate Left|"
                              "Flip Horizontal|Flip Vertical|-|";
    const struct
    {
        CanvasItem item;
        bool zoomed;
        QString expected;
    } cases[] = {
        {pic, false, QLatin1String("Zoom to Fit") + QLatin1String(pictureTail) + QString::fromUtf8(common)},
        {pic, true, QLatin1String("Back to Canvas") + QLatin1String(pictureTail) + QString::fromUtf8(common)},
        {cropped, false,
            QStringLiteral("Zoom to Fit|-|Crop|Reset Crop|-|Original Size|Restore Proportions|-|Rotate Right|"
                           "Rotate Left|Flip Horizontal|Flip Vertical|-|")
                + QString::fromUtf8(common)},
        {link, false,
            QStringLiteral("Open Link|Load Preview|-|Duplicate|Bring to Front|Send to Back|-|Copy "
                           "Link|Share\u2026>|Delete")},
        {previewed, false,
            QStringLiteral(
                "Open Link|-|Duplicate|Bring to Front|Send to Back|-|Copy Link|Share\u2026>|Delete")},
        {notWeb, false,
            QStringLiteral("Open Link|Load Preview|-|Duplicate|Bring to Front|Send to Back|-|Copy "
                           "Link|Share\u2026>|Delete")},
        {ink, false, QStringLiteral("Ungroup|Duplicate|Bring to Front|Send to Back|-|Delete")},
        {note, false,
            QStringLiteral("Edit Text|Colour>|Solid Background|Draw in Note|-|") + QString::fromUtf8(common)},
        {solid, false,
            QStringLiteral("Edit Text|Colour>|Tinted Background|Draw in Note|-|")
                + QString::fromUtf8(common)},
        {textBox(), false, QStringLiteral("Edit Text|Colour>|-|") + QString::fromUtf8(common)},
        {coloured, false, QStringLiteral("Edit Text|Colour>|-|") + QString::fromUtf8(common)},
        {CanvasTest::frame(0, 0, 300, 200), false,
            QStringLiteral("Rename Dorel|Colour>|-|") + QString::fromUtf8(common)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(titles(menuOf(c.item, c.zoomed)).join(QLatin1Char('|')), c.expected);

    // The fixed positions below follow the note's list above: 0 is "Edit Text", 1 "Colour", 4 a
    // separator and 5 "Duplicate". The second from the end is "Share…". An entry added before
    // these shifts them.
    const QList<ItemMenuEntry> menu = menuOf(note);
    EXPECT_EQ(titles(menu[1].submenu), split("Sky|Rose|Peach|Lilac|Peri|Stone"));
    const QList<ItemMenuEntry> frameMenu = menuOf(CanvasTest::frame(0, 0, 300, 200));
    EXPECT_EQ(
        titles(frameMenu[1].submenu), split("Default|Red|Orange|Pink|Purple|Indigo|Blue|Teal|Graphite"));
    EXPECT_EQ(menu[5].shortcut, QKeySequence(Qt::CTRL | Qt::Key_D));
    EXPECT_TRUE(menu.last().destructive);
    EXPECT_EQ(menu[menu.size() - 2].symbol, QStringLiteral("square.and.arrow.up"));
}

TEST_F(ItemMenuTest, OpenLinkOpensOnlyWebAddresses)
{
    CanvasItem web;
    web.kind = QStringLiteral("link");
    web.url = QStringLiteral("https://example.com/a");
    CanvasItem mail = web;
    mail.url = QStringLiteral("mailto:someone@example.com");
    // Runs before the web link, while the list of opened addresses is still empty, so a wrongly
    // opened mail address would show.
    trigger(mail, QStringLiteral("Open Link"));
    EXPECT_TRUE(fake.fakeWorkspace.openedUrls.isEmpty());
    trigger(web, QStringLiteral("Open Link"));
    EXPECT_EQ(fake.fakeWorkspace.openedUrls, QList<QUrl> {QUrl(*web.url)});
}

TEST_F(ItemMenuTest, CommandsAndTheirSteps)
{
    CanvasItem frame = CanvasTest::frame(500, 300, 300, 200);
    CanvasItem note = CanvasTest::note(100, 100, 240, 180);
    CanvasItem box = textBox();
    box.y = 400;
    store.setItems({frame, note, box});
    settle();

    // The local frame, note and box keep their first values throughout. The commands change the
    // store's items, so results are read from the store and not from these copies.
    trigger(frame, QStringLiteral("Colour"), QStringLiteral("Teal"));
    EXPECT_EQ(store.items()[0].color, QStringLiteral("teal"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Colour"));
    trigger(frame, QStringLiteral("Colour"), QStringLiteral("Default"));
    // "Default" removes the colour instead of storing a name for it.
    EXPECT_FALSE(store.items()[0].color);

    trigger(frame, QStringLiteral("Rename Dorel"));
    EXPECT_EQ(store.editingID(), frame.id);
    EXPECT_EQ(store.selectedIDs(), QSet<QUuid> {frame.id});
    // Editing is ended by hand here, as is drawing in the note below, so that neither mode carries
    // over into the commands that follow.
    store.setEditingID(std::nullopt);

    trigger(note, QStringLiteral("Solid Background"));
    EXPECT_EQ(store.items()[1].fill, QStringLiteral("solid"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Solid Note"));
    trigger(note, QStringLiteral("Draw in Note"));
    EXPECT_EQ(store.drawingNoteID(), note.id);
    store.setDrawingNoteID(std::nullopt);

    // Colour on a text box stores the name and leaves it a text box.
    trigger(box, QStringLiteral("Colour"), QStringLiteral("Rose"));
    const CanvasItem coloured = store.items()[store.indexOf(box.id)];
    EXPECT_EQ(coloured.color, QStringLiteral("rose"));
    // A colour alone does not turn the box into a note: its clear fill is unchanged, so it is
    // still shown as a text box.
    EXPECT_EQ(CanvasItemView::content(coloured, false, false), CanvasItemView::Content::TextBox);
    EXPECT_EQ(titles(menuOf(coloured)).first(), QStringLiteral("Edit Text"));

    trigger(box, QStringLiteral("Duplicate"));
    EXPECT_EQ(store.items().size(), 4);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Duplicate"));
    trigger(note, QStringLiteral("Send to Back"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Send to Back"));
    trigger(note, QStringLiteral("Delete"));
    EXPECT_EQ(store.indexOf(note.id), -1);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Delete"));
}

TEST_F(ItemMenuTest, ShareOffersTheLinkThePictureOrTheText)
{
    CanvasItem link;
    link.id = QUuid::createUuid();
    link.kind = QStringLiteral("link");
    link.url = QStringLiteral("https://example.com/a");
    link.text = QStringLiteral("link text");
    CanvasItem notWeb = link;
    // Keeps the link's text. With no web address to share, that text is what gets copied.
    notWeb.url = QStringLiteral("mailto:someone@example.com");
    CanvasItem note = CanvasTest::note(0, 0);
    note.text = QStringLiteral("Remember");
    const struct
    {
        CanvasItem item;
        QString copied;
    } cases[]
        = {{link, *link.url}, {notWeb, QStringLiteral("link text")}, {note, QStringLiteral("Remember")}};
    for (const auto &c : cases) {
        trigger(c.item, QStringLiteral("Share\u2026"), QStringLiteral("Copy"));
        EXPECT_EQ(platform().pasteboard->string(), c.copied);
    }

    const CanvasItem pic = CanvasTest::picture(0, 0);
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Written to the fixture's folder under the item's own image name, where the share command
    // looks for the picture. The unusual 8 by 4 size lets the copied PNG be recognised below.
    ASSERT_TRUE(image.save(QDir(dir.path()).filePath(*pic.imageName), "PNG"));
    store.setItems({pic});
    trigger(pic, QStringLiteral("Share\u2026"), QStringLiteral("Copy"));
    const std::optional<QByteArray> png = platform().pasteboard->data(PasteboardType::png);
    ASSERT_TRUE(png);
    EXPECT_EQ(QImage::fromData(*png).size(), QSize(8, 4));
    EXPECT_FALSE(undo.canUndo()) << "sharing changes nothing";
}

TEST_F(ItemMenuTest, ARightClickOpensTheMenuAndItsEntriesRun)
{
    CanvasItem note = CanvasTest::note(100, 100, 240, 180);
    store.setItems({note});
    settle();
    // Takes the position twice, in the board's coordinates and on the screen: the first finds the
    // item under the pointer, the second is where a menu would open.
    QContextMenuEvent event(
        QContextMenuEvent::Mouse, QPoint(150, 150), board()->mapToGlobal(QPoint(150, 150)));
    QApplication::sendEvent(board(), &event);
    auto *menu = board()->findChild<QMenu *>(QStringLiteral("itemMenu"));
    ASSERT_NE(menu, nullptr);
    QStringList shown;
    for (QAction *entry : menu->actions())
        shown.append(entry->isSeparator() ? QStringLiteral("-") : entry->text());
    EXPECT_EQ(shown.first(), QStringLiteral("Edit Text"));
    // Position 5 counts the separator, as in the entry list. The text after the tab is the
    // shortcut, which Qt draws in a column of its own.
    QAction *duplicate = menu->actions()[5];
    EXPECT_EQ(duplicate->text(), QStringLiteral("Duplicate\tCtrl+D"));
    EXPECT_TRUE(duplicate->isShortcutVisibleInContextMenu());
    const QString folder = QStringLiteral(TAVELKO_BUILD_DIR "/screenshots");
    QDir().mkpath(folder);
    const QImage shot = menu->grab().toImage();
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/item_menu_note.png")));
    // "Delete" is drawn in red, the rest in the menu's text colour; "Share…" carries its symbol.
    const auto redPixels = [&](QAction *action) {
        const QRect row = menu->actionGeometry(action);
        int count = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x) {
                const QColor c = shot.pixelColor(QPoint(x, y) * shot.devicePixelRatio());
                count += c.red() > 180 && c.green() < 110 && c.blue() < 110;
            }
        return count;
    };
    EXPECT_GT(redPixels(menu->actions().last()), 10);
    // Third from the end, a row in the ordinary text colour. Its zero shows that the red belongs
    // to "Delete" and is not spread over the menu.
    EXPECT_EQ(redPixels(menu->actions()[menu->actions().size() - 3]), 0) << "Copy";
    EXPECT_FALSE(menu->actions()[menu->actions().size() - 2]->icon().isNull());
    menu->actions().first()->trigger();
    EXPECT_EQ(store.editingID(), note.id);
    menu->close();
}

// A highlighted row draws its symbol in the highlighted text's colour, so it stays as clear as
// the title in both looks.
TEST_F(ItemMenuTest, TheShareSymbolShowsOnItsHighlightedRow)
{
    const CanvasItem note = CanvasTest::note(100, 100, 240, 180);
    for (const bool light : {true, false}) {
        QWidget window;
        window.setPalette(CanvasWindow::canvasPalette(light));
        std::unique_ptr<QMenu> menu(toMenu(menuOf(note), &window));
        // The unique_ptr owns the menu, so closing must not delete it as well. The menu is also a
        // child of the window; being declared later it is destroyed first, and leaves its parent
        // before the window goes.
        menu->setAttribute(Qt::WA_DeleteOnClose, false);
        QAction *share = nullptr;
        for (QAction *entry : menu->actions())
            if (entry->text() == QStringLiteral("Share\u2026"))
                share = entry;
        ASSERT_NE(share, nullptr);
        // The menu is never shown, so it needs a size of its own before its rows have places to
        // read. Making the action active then draws its row highlighted.
        menu->adjustSize();
        menu->setActiveAction(share);
        const QImage shot = menu->grab().toImage();
        const QString folder = QStringLiteral(TAVELKO_BUILD_DIR "/screenshots");
        QDir().mkpath(folder);
        shot.save(folder
            + (light ? QStringLiteral("/item_menu_share_light.png")
                     : QStringLiteral("/item_menu_share_dark.png")));
        const QRect row = menu->actionGeometry(share);
        // The row's fill, read at its right end, past the title and the submenu arrow's gap.
        const QColor fill
            = shot.pixelColor(QPoint(row.right() - 30, row.center().y()) * shot.devicePixelRatio());
        const QColor wanted = menu->palette().color(QPalette::HighlightedText);
        // The largest possible sum of three channel differences, 765. If no pixel were examined,
        // the check for closeness at the end would fail.
        int nearest = 255 * 3;
        // The symbol sits before the title, in the row's first 32 points, inside the highlight;
        // its ink is the pixel furthest from the fill.
        int strongest = -1;
        for (int y = row.top() + 3; y <= row.bottom() - 3; ++y)
            for (int x = row.left() + 3; x < row.left() + 32; ++x) {
                const QColor c = shot.pixelColor(QPoint(x, y) * shot.devicePixelRatio());
                const int fromFill = std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green())
                    + std::abs(c.blue() - fill.blue());
                if (fromFill > strongest) {
                    strongest = fromFill;
                    // Measured for the strongest pixel so far, not the smallest distance in the
                    // area. A stray pixel that happens to be near the wanted colour therefore
                    // cannot satisfy the test.
                    nearest = std::abs(c.red() - wanted.red()) + std::abs(c.green() - wanted.green())
                        + std::abs(c.blue() - wanted.blue());
                }
            }
        // First shows that a symbol was drawn at all: in an area of plain fill the distance stays
        // near 0. White ink on a black fill would give 765.
        EXPECT_GT(strongest, 150) << (light ? "light" : "dark");
        EXPECT_LT(nearest, 60) << (light ? "light" : "dark");
    }
}

// The colour submenu checks the item's own colour, and only it; a frame without one checks
// "Default". The menu shows the check on its action.
TEST_F(ItemMenuTest, TheColourSubmenuMarksTheCurrentColour)
{
    CanvasItem note = CanvasTest::note(100, 100, 240, 180);
    note.color = QStringLiteral("rose");
    CanvasItem frame = CanvasTest::frame(500, 300, 300, 200);
    // No colour at all, which the menu must show as "Default" and not as a list with nothing
    // checked.
    frame.color.reset();
    const struct
    {
        CanvasItem item;
        QString checked;
    } cases[] = {{note, QStringLiteral("Rose")}, {frame, QStringLiteral("Default")}};
    for (const auto &row : cases) {
        const QList<ItemMenuEntry> colours = colourMenu(row.item, &store);
        QStringList checked;
        for (const ItemMenuEntry &entry : colours) {
            // Holds for the unchecked entries too, so the whole list is made of choices that can
            // carry a mark.
            EXPECT_TRUE(entry.checkable) << entry.title.toStdString();
            if (entry.checked)
                checked << entry.title;
        }
        // Comparing the whole list catches a missing mark and a second one alike.
        EXPECT_EQ(checked, QStringList {row.checked});
        std::unique_ptr<QMenu> menu(toMenu(colours, nullptr));
        // With no parent given, the unique_ptr is the menu's only owner, so it must not delete
        // itself on closing.
        menu->setAttribute(Qt::WA_DeleteOnClose, false);
        QStringList shownChecked;
        for (const QAction *action : menu->actions())
            if (action->isChecked())
                shownChecked << action->text();
        // The same check on the built actions, which shows that toMenu carries the mark over from
        // the entries.
        EXPECT_EQ(shownChecked, QStringList {row.checked});
    }
}
