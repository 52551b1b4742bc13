/*
 * Checks the text style controls of a canvas board at two levels. The plain tests call the rule
 * functions directly on font names, sizes and bare items. The fixture tests drive a live style
 * bar, its menus and its colour panel with Qt events, then read the outcome back from the store,
 * the undo manager and the widgets. The fixture keeps one selected text box in the store, and
 * tests settle after a change before they look at the bar. Time comes from a fake clock, so edits
 * that must be separate undo steps are split by advancing it. Several tests also save screenshots
 * in the build folder.
 */
#include "board_test_support.h"

#include "canvas/board/board_layers.h"
#include "canvas/board/canvas_action_bar.h"
#include "canvas/board/text_color_well.h"
#include "canvas/board/text_style_bar.h"
#include "canvas/board/text_style_rules.h"
#include "canvas/document/canvas_window.h"
#include "canvas/model/canvas_colors.h"
#include "canvas/model/font_substitutes.h"
#include "platform/undo_manager.h"
#include "ui/bar_button.h"
#include "ui/hover_name.h"

#include <QAbstractItemView>
#include <QColorDialog>
#include <QDir>
#include <QEnterEvent>
#include <QFont>
#include <QFontInfo>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace BoardTest;
namespace Rules = TextStyleRules;

namespace {

// Starts from the shared note of 300 by 52 and strips what makes it a note: the colour is unset
// and the fill is clear. Font, size and alignment are left alone, so tests that need a default
// style can start from here.
CanvasItem textBox(double x, double y)
{
    CanvasItem item = CanvasTest::note(x, y, 300, 52);
    item.color.reset();
    item.fill = QStringLiteral("clear");
    item.text = QStringLiteral("Words on the board");
    return item;
}

} // namespace

// An unset font and "system" must give the same label, the other design keys get a display name,
// and any other string is passed through as it is, installed or not.
TEST(TextStyleRules, LabelsAndSizes)
{
    const std::pair<std::optional<QString>, const char *> labels[]
        = {{std::nullopt, "System"}, {QStringLiteral("system"), "System"},
            {QStringLiteral("serif"), "New York"}, {QStringLiteral("rounded"), "Rounded"},
            {QStringLiteral("mono"), "Mono"}, {QStringLiteral("Optima"), "Optima"},
            {QStringLiteral("Not Installed Anywhere"), "Not Installed Anywhere"}};
    for (const auto &[font, label] : labels)
        EXPECT_EQ(Rules::fontFamilyDisplayName(font), QLatin1String(label)) << label;

    struct Step
    {
        std::optional<double> size;
        double down;
        double up;
    };
    // A step goes to the nearest preset strictly below or above, with an unset size counting as
    // 18. So 20, between presets, goes to 18 or 24. At the ends nothing moves the wrong way: 10
    // stays 10 going down, and 200 stays 200 going up instead of dropping to 128. 18.7 goes down
    // to 18, not 16, so the exact size is compared and not its label.
    const Step steps[] = {{std::nullopt, 16, 24}, {20, 18, 24}, {10, 10, 12}, {12, 12, 14}, {128, 96, 128},
        {200, 128, 200}, {18.7, 18, 24}};
    for (const Step &s : steps) {
        // -1 stands for the unset size in a failure trace.
        SCOPED_TRACE(s.size.value_or(-1));
        EXPECT_EQ(Rules::stepSize(s.size, false), s.down);
        EXPECT_EQ(Rules::stepSize(s.size, true), s.up);
    }
    EXPECT_EQ(Rules::sizeLabel(std::nullopt), QStringLiteral("18"));
    // The label cuts the fraction off and does not round, otherwise 18.7 would read 19.
    EXPECT_EQ(Rules::sizeLabel(18.7), QStringLiteral("18"));
    EXPECT_EQ(Rules::sizeLabel(128), QStringLiteral("128"));
}

// Applies each action's change to a bare item, with no store or bar involved, so a failure here
// lies in the rule itself and not in the wiring of a button.
TEST(TextStyleRules, ActionTable)
{
    struct Case
    {
        Rules::Action action;
        std::function<void(CanvasItem &)> before;
        std::function<bool(const CanvasItem &)> after;
        const char *undoName;
    };
    // For rows that start from the box just as textBox made it.
    const auto none = [](CanvasItem &) {};
    // Choosing a default clears the field instead of storing the default: "left" leaves align
    // empty and "system" leaves font empty. An explicit false for bold must turn on just like an
    // untouched box. The size rows follow the presets: an untouched box goes up to 24, and 200
    // goes down to 128.
    const Case cases[] = {
        {Rules::toggleBold(), none, [](const CanvasItem &i) { return i.bold == true; }, "Bold"},
        {Rules::toggleBold(), [](CanvasItem &i) { i.bold = false; },
            [](const CanvasItem &i) { return i.bold == true; }, "Bold"},
        {Rules::toggleBold(), [](CanvasItem &i) { i.bold = true; },
            [](const CanvasItem &i) { return !i.bold; }, "Bold"},
        {Rules::toggleItalic(), none, [](const CanvasItem &i) { return i.italic == true; }, "Italic"},
        {Rules::toggleItalic(), [](CanvasItem &i) { i.italic = true; },
            [](const CanvasItem &i) { return !i.italic; }, "Italic"},
        {Rules::setAlignment(QStringLiteral("left")),
            [](CanvasItem &i) { i.align = QStringLiteral("right"); },
            [](const CanvasItem &i) { return !i.align; }, "Alignment"},
        {Rules::setAlignment(QStringLiteral("center")), none,
            [](const CanvasItem &i) { return i.align == QLatin1String("center"); }, "Alignment"},
        {Rules::setDesign(QStringLiteral("system")), [](CanvasItem &i) { i.font = QStringLiteral("mono"); },
            [](const CanvasItem &i) { return !i.font; }, "Font"},
        {Rules::setDesign(QStringLiteral("serif")), none,
            [](const CanvasItem &i) { return i.font == QLatin1String("serif"); }, "Font"},
        {Rules::setFamily(QStringLiteral("Georgia")), none,
            [](const CanvasItem &i) { return i.font == QLatin1String("Georgia"); }, "Font"},
        {Rules::setSize(64), none, [](const CanvasItem &i) { return i.fontSize == 64; }, "Text Size"},
        {Rules::stepSize(true), none, [](const CanvasItem &i) { return i.fontSize == 24; }, "Text Size"},
        {Rules::stepSize(false), [](CanvasItem &i) { i.fontSize = 200; },
            [](const CanvasItem &i) { return i.fontSize == 128; }, "Text Size"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.undoName);
        // A fresh box for each row, so no row depends on what an earlier action left behind.
        CanvasItem item = textBox(0, 0);
        c.before(item);
        c.action.change(item);
        EXPECT_TRUE(c.after(item));
        EXPECT_EQ(c.action.undoName, QLatin1String(c.undoName));
    }
}

// Names that begin with a dot are dropped, the foundry in brackets is cut off, and only then are
// duplicates removed, keeping the first place: "P052 [urw]" and "P052 [UKWN]" become one P052
// between DejaVu Sans and Lato. Featured families come in an order of their own, not that of the
// input: Optima is passed in last and comes out third.
TEST(TextStyleRules, FamiliesLeaveOutHiddenOnesAndShowFeaturedByTheirSubstitutes)
{
    EXPECT_EQ(Rules::visibleFamilies({QStringLiteral(".SF NS"), QStringLiteral("DejaVu Sans"),
                  QStringLiteral("P052 [urw]"), QStringLiteral(".Hidden Face"), QStringLiteral("Lato"),
                  QStringLiteral("P052 [UKWN]"), QStringLiteral("Lato")}),
        (QStringList {QStringLiteral("DejaVu Sans"), QStringLiteral("P052"), QStringLiteral("Lato")}));
    for (const QString &family : Rules::installedFamilies())
        EXPECT_FALSE(family.startsWith(QLatin1Char('.'))) << family.toStdString();
    // Compares addresses, not contents: both calls must return a reference to the same list.
    EXPECT_EQ(&Rules::installedFamilies(), &Rules::installedFamilies()) << "read once";

    // Stored under the featured name, shown when the face drawing it is installed.
    EXPECT_EQ(Rules::featuredFamilies({QStringLiteral("Z003 [urw]"), QStringLiteral("C059"),
                  QStringLiteral("Lato"), QStringLiteral("Nimbus Sans"), QStringLiteral("Optima")}),
        (QStringList {QStringLiteral("Helvetica Neue"), QStringLiteral("Avenir Next"),
            QStringLiteral("Optima"), QStringLiteral("Georgia"), QStringLiteral("Snell Roundhand")}));
    // The packages of scripts/setup-deps give eleven of the fifteen.
    const QStringList featured = Rules::featuredFamilies();
    // These two checks depend on the fonts of the machine that runs the test: something installed
    // can draw Palatino, and nothing installed can draw Bodoni 72.
    EXPECT_TRUE(featured.contains(QStringLiteral("Palatino")));
    EXPECT_FALSE(featured.contains(QStringLiteral("Bodoni 72")));
}

// Collects pairs of name and weight first, then resolves each name to its substitute and compares
// what was asked for with what Qt matched.
TEST(TextStyleRules, EachDesignAndFeaturedFamilyDrawsAnInstalledFaceOfItsWeight)
{
    // The system design is drawn at four weights across the interface and the canvas; the
    // others regular and bold.
    QList<std::pair<QString, QFont::Weight>> cases;
    for (const QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold})
        cases.append({QStringLiteral("system"), weight});
    // Skips the first design, the system one, which was added above with its own weights.
    for (const QString &name : Rules::systemDesigns().mid(1) + Rules::featuredFamilies())
        for (const QFont::Weight weight : {QFont::Normal, QFont::Bold})
            cases.append({name, weight});
    for (const auto &[name, weight] : cases) {
        QFont font(FontSubstitutes::family(name));
        font.setWeight(weight);
        // A QFont only states a request, and Qt falls back to another face without an error when
        // the family is missing. QFontInfo reports the face really matched, so a missing family or
        // weight shows up here.
        const QFontInfo face(font);
        // The font database names a family some foundries share "Family [foundry]".
        EXPECT_EQ(face.family().section(QStringLiteral(" ["), 0, 0), FontSubstitutes::family(name))
            << name.toStdString();
        EXPECT_EQ(face.weight(), weight) << name.toStdString() << " at " << weight;
    }
    // A lower bound, because a machine with more fonts installed may offer more. It also keeps the
    // loop above from passing on a nearly empty list.
    EXPECT_GE(Rules::featuredFamilies().size(), 11);
}

// Holds a board whose only item is a selected text box. The member box stays as the item was first
// stored, while current() reads what the store holds now, so tests can compare the two or put the
// first state back.
class TextStyleBarTest : public BoardFixture
{
protected:
    TextStyleBarTest()
    {
        // The undo manager and the fake text measure are in place before the item goes in, so no
        // height comes from real font metrics. Filling the store leaves no undo step: the colour
        // test expects an empty undo stack right after this.
        store.setUndoManager(&undo);
        // Height follows the size, so each restyle shows whether the box was refitted.
        store.measureText = [](const QString &, const QFont &font, double) { return font.pointSizeF() * 2; };
        store.setItems({box});
        store.select(box.id);
        settle();
    }

    // Settles first, so a change of items or selection has reached the board before the bar is
    // looked up. Gives null when the board has no action bar, which is why tests assert on it
    // before going on.
    TextStyleBar *bar()
    {
        settle();
        CanvasActionBar *actionBar = board()->actionBar();
        return actionBar ? actionBar->textStyleBar() : nullptr;
    }
    // Returns a copy, so a state taken before an action can be compared with the one after it.
    // Needs the box to be in the store, since indexOf gives -1 once it is deleted.
    CanvasItem current() const { return store.items()[store.indexOf(box.id)]; }
    // Finds a button by its symbol name and gives null when none matches, which the click helper
    // then reports. A bar must be showing, because the result of bar() is used directly.
    QAbstractButton *barButton(const QString &symbol)
    {
        for (BarButton *b : bar()->findChildren<BarButton *>()) {
            if (b->symbol() == symbol)
                return b;
        }
        return nullptr;
    }
    QAction *action(QMenu *menu, const QString &title)
    {
        // The list is kept in a local because actions() returns it by value, and both iterators
        // must belong to the same list.
        const QList<QAction *> actions = menu->actions();
        const auto found = std::find_if(
            actions.cbegin(), actions.cend(), [&title](const QAction *a) { return a->text() == title; });
        return found == actions.cend() ? nullptr : *found;
    }
    // Lets the last step close and the store's grouping interval pass.
    void nextStep()
    {
        settle();
        // One second is longer than the 0.5 s gaps that still join into one step in the colour
        // test, so the next edit starts a step of its own.
        fake.advance(1);
    }
    QString shotFolder() const
    {
        const QString folder = QStringLiteral(TAVELKO_BUILD_DIR "/screenshots");
        // mkpath also succeeds when the folder is already there, so the tests can run in any order
        // or alone.
        QDir().mkpath(folder);
        return folder;
    }

    UndoManager undo;
    // Set by its initialiser before the constructor body runs, which stores and selects it.
    CanvasItem box = textBox(200, 300);
};

// For a text box the action bar has no symbols of its own and is just as large as the style bar
// inside it, so the geometry of the action bar stands for both.
TEST_F(TextStyleBarTest, TextBoxesGetTheStyleBarInPlaceOfTheActionBar)
{
    ASSERT_TRUE(bar());
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_TRUE(board()->actionBar()->symbols().isEmpty());
    EXPECT_EQ(board()->actionBar()->size(), bar()->size());
    EXPECT_EQ(bar()->height(), 40);
    // Above the box, 14 pt apart, and it takes its own clicks.
    EXPECT_EQ(board()->actionBar()->geometry().bottom() + 1, 300 - 14);
    EXPECT_EQ(
        board()->hitAt(QRectF(board()->actionBar()->geometry()).center()).layer, HitTarget::Layer::ActionBar);
    // Nothing is stored for font or size yet, and the buttons still name the defaults instead of
    // staying blank.
    EXPECT_EQ(bar()->fontButton()->text(), QStringLiteral("System"));
    EXPECT_EQ(bar()->sizeButton()->text(), QStringLiteral("18"));
}

// The rows run in order on the same box, each from the state the one before left: plus takes 18 to
// 24, minus returns to 18, the menu sets 64, and the second press on bold takes it off again.
// Moving or removing a row changes what the later ones start from, and also the final checks.
TEST_F(TextStyleBarTest, EachActionIsOneStepAndRefitsTheHeight)
{
    struct Case
    {
        const char *undoName;
        std::function<void(TextStyleBar *)> press;
        std::function<bool(const CanvasItem &)> stored;
    };
    // An ASSERT inside a lambda leaves only the lambda. A missing button is reported and the click
    // skipped, but the test itself goes on.
    const auto click = [](QAbstractButton *b) {
        ASSERT_TRUE(b);
        QTest::mouseClick(b, Qt::LeftButton);
    };
    const auto trigger = [](QAction *a) {
        ASSERT_TRUE(a);
        a->trigger();
    };
    // The toggles are reached by position: 0 is bold, 1 italic, 2 left and 3 centre.
    const QList<Case> cases {
        {"Text Size", [&](TextStyleBar *) { click(barButton(QStringLiteral("plus"))); },
            [](const CanvasItem &i) { return i.fontSize == 24; }},
        {"Text Size", [&](TextStyleBar *) { click(barButton(QStringLiteral("minus"))); },
            [](const CanvasItem &i) { return i.fontSize == 18; }},
        {"Text Size",
            [&](TextStyleBar *b) { trigger(action(b->sizeButton()->menu(), QStringLiteral("64"))); },
            [](const CanvasItem &i) { return i.fontSize == 64; }},
        {"Bold", [&](TextStyleBar *b) { click(b->toggles()[0]); },
            [](const CanvasItem &i) { return i.bold == true; }},
        {"Bold", [&](TextStyleBar *b) { click(b->toggles()[0]); },
            [](const CanvasItem &i) { return !i.bold; }},
        {"Italic", [&](TextStyleBar *b) { click(b->toggles()[1]); },
            [](const CanvasItem &i) { return i.italic == true; }},
        {"Alignment", [&](TextStyleBar *b) { click(b->toggles()[3]); },
            [](const CanvasItem &i) { return i.align == QLatin1String("center"); }},
        {"Alignment", [&](TextStyleBar *b) { click(b->toggles()[2]); },
            [](const CanvasItem &i) { return !i.align; }},
        {"Font", [&](TextStyleBar *b) { trigger(action(b->fontMenu(), QStringLiteral("New York"))); },
            [](const CanvasItem &i) { return i.font == QLatin1String("serif"); }},
        {"Font", [&](TextStyleBar *b) { trigger(action(b->fontMenu(), QStringLiteral("Palatino"))); },
            [](const CanvasItem &i) { return i.font == QLatin1String("Palatino"); }},
        {"Font", [&](TextStyleBar *b) { trigger(action(b->fontMenu(), QStringLiteral("System"))); },
            [](const CanvasItem &i) { return !i.font; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.undoName);
        const CanvasItem before = current();
        ASSERT_TRUE(bar());
        c.press(bar());
        // Closes the step before the state is read, so after holds the refitted height as well as
        // the new style.
        nextStep();
        const CanvasItem after = current();
        EXPECT_TRUE(c.stored(after));
        EXPECT_EQ(undo.undoActionName(), QLatin1String(c.undoName));
        // The fake measure gives twice the font size, and 16 is added. Size 18 gives 36 + 16 = 52,
        // the height the box starts with, 24 gives 64 and 64 gives 144. The other bound, size plus
        // 20, is smaller for the sizes used here: 84 against 144 at 64.
        EXPECT_EQ(after.height,
            std::max(std::ceil(after.fontSize.value_or(18) * 2) + 16, after.fontSize.value_or(18) + 20));
        // One undo takes back the style and the height together.
        undo.undo();
        EXPECT_EQ(current(), before);
        // Redo is checked and also needed, because the next row builds on the changed style.
        undo.redo();
        EXPECT_EQ(current(), after);
        nextStep();
    }
    // The bar followed every change in place.
    EXPECT_EQ(bar()->sizeButton()->text(), QStringLiteral("64"));
    // What the rows add up to: bold was pressed twice and is off, italic once and is on, and
    // alignment went to the centre and back, so the left toggle is checked although no alignment
    // is stored.
    EXPECT_FALSE(bar()->toggles()[0]->isChecked());
    EXPECT_TRUE(bar()->toggles()[1]->isChecked());
    EXPECT_TRUE(bar()->toggles()[2]->isChecked());
    EXPECT_EQ(bar()->fontButton()->text(), QStringLiteral("System"));

    // Comes last because it removes the box. From here on current() can no longer be used.
    click(barButton(QStringLiteral("trash")));
    settle();
    EXPECT_EQ(store.indexOf(box.id), -1);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Delete"));
}

TEST_F(TextStyleBarTest, FontMenuListsDesignsFeaturedAndMoreFonts)
{
    QMenu *menu = bar()->fontMenu();
    // Flattens the menu into titles with "-" for a separator, so its layout can be compared as one
    // list: designs at 0 to 3, the separator at 4, and featured families from 5.
    QStringList titles;
    for (const QAction *a : menu->actions())
        titles.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    const QStringList designs {QStringLiteral("System"), QStringLiteral("New York"),
        QStringLiteral("Rounded"), QStringLiteral("Mono"), QStringLiteral("-")};
    EXPECT_EQ(titles.mid(0, 5), designs);
    EXPECT_EQ(titles.mid(5, Rules::featuredFamilies().size()), Rules::featuredFamilies());
    EXPECT_EQ(titles.last(), QStringLiteral("More Fonts"));
    QMenu *more = menu->actions().last()->menu();
    ASSERT_TRUE(more);
    auto *list = more->findChild<QAbstractItemView *>();
    ASSERT_TRUE(list);
    // Stops the test on a mismatch, because the loop uses each row as an index into the installed
    // families.
    ASSERT_EQ(list->model()->rowCount(), Rules::installedFamilies().size());
    QSet<QString> listed;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QString name = list->model()->index(row, 0).data().toString();
        EXPECT_EQ(name, Rules::installedFamilies()[row]);
        EXPECT_FALSE(name.startsWith(QLatin1Char('.')));
        EXPECT_FALSE(listed.contains(name)) << "twice: " << name.toStdString();
        listed.insert(name);
    }
    // Each name is drawn in the face it stands for.
    const QList<std::pair<int, QString>> faces {{0, QStringLiteral("Inter")},
        {1, QStringLiteral("Noto Serif")}, {2, QStringLiteral("Comfortaa")},
        {3, QStringLiteral("DejaVu Sans Mono")}};
    // The index is the position in the menu, in the order of the titles checked above. The font is
    // read back through QFontInfo, since the font set on an action may name a family that Qt
    // replaced.
    for (const auto &[index, family] : faces) {
        EXPECT_EQ(QFontInfo(menu->actions()[index]->font()).family(), family) << index;
    }
    for (const QAction *a : menu->actions().mid(5, Rules::featuredFamilies().size()))
        EXPECT_EQ(QFontInfo(a->font()).family().section(QStringLiteral(" ["), 0, 0),
            FontSubstitutes::family(a->text()))
            << a->text().toStdString();
    // popup() returns at once, where exec() would block until the menu closes, so the test can go
    // on to grab it.
    menu->popup(bar()->mapToGlobal(QPoint(0, bar()->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QString folder = QStringLiteral(TAVELKO_BUILD_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(menu->grab().save(folder + QStringLiteral("/text_style_font_menu.png")));
    menu->close();
    EXPECT_FALSE(std::any_of(menu->actions().cbegin(), menu->actions().cend(), [](const QAction *a) {
        return a->isChecked();
    })) << "no check mark for the current font";

    // A stored family that is not installed is shown by its name.
    store.setItems({[this] {
        CanvasItem item = box;
        item.font = QStringLiteral("Bodoni 72");
        return item;
    }()});
    settle();
    // The label has to come from the stored string and not from the face Qt falls back to when it
    // draws.
    EXPECT_EQ(bar()->fontButton()->text(), QStringLiteral("Bodoni 72"));
}

TEST_F(TextStyleBarTest, ColourChangesGatherIntoBurstsAndOpeningWritesNothing)
{
    // Taken before the click, so any write made by merely opening the panel shows as a difference.
    const int changes = store.changeCount();
    QTest::mouseClick(bar()->colorWell(), Qt::LeftButton);
    settle();
    QColorDialog *panel = bar()->colorWell()->panel();
    ASSERT_TRUE(panel);
    // Without buttons there is no accept step, so each change of the current colour must reach the
    // box by itself. Alpha is not offered, in keeping with the stored form of six hex digits.
    EXPECT_TRUE(panel->testOption(QColorDialog::NoButtons));
    EXPECT_FALSE(panel->testOption(QColorDialog::ShowAlphaChannel));
    EXPECT_FALSE(panel->isModal());
    EXPECT_EQ(store.changeCount(), changes);
    EXPECT_FALSE(current().textColor);
    EXPECT_FALSE(undo.canUndo());

    // Three changes 0.5 s apart, then one 2 s later: two steps.
    const QColor picks[] = {QColor(255, 0, 0), QColor(0, 160, 0), QColor(18, 52, 86)};
    // By the clock the picks fall at 0, 0.5 and 1 s, and the one after the loop at 3.5 s. The
    // first three join although they span a whole second, because what counts is the gap to the
    // pick before.
    for (const QColor &pick : picks) {
        panel->setCurrentColor(pick);
        settle();
        fake.advance(0.5);
    }
    // The last pick, 18, 52 and 86, is 12, 34 and 56 in hex.
    EXPECT_EQ(current().textColor, QStringLiteral("#123456"));
    EXPECT_EQ(bar()->colorWell()->panel(), panel) << "the panel stays while its box is restyled";
    fake.advance(2);
    panel->setCurrentColor(QColor(255, 0, 0));
    settle();
    EXPECT_EQ(current().textColor, QStringLiteral("#FF0000"));
    QStringList steps;
    // Undoes everything and collects the names, newest first. Two entries show that the first
    // three picks share a step and the late one has its own.
    while (undo.canUndo()) {
        steps.append(undo.undoActionName());
        undo.undo();
    }
    EXPECT_EQ(steps, (QStringList {QStringLiteral("Text Colour"), QStringLiteral("Text Colour")}));
    EXPECT_FALSE(current().textColor);

    // Undo moved the panel back to the drawn colour without writing it.
    settle();
    // With no stored colour the text on a dark board is drawn white, so the panel shows white too.
    // Had moving the panel counted as a pick, there would now be a step to undo.
    EXPECT_EQ(hexString(panel->currentColor()), QStringLiteral("#FFFFFF"));
    EXPECT_FALSE(undo.canUndo());

    // The panel goes with its bar, so it never colours another item.
    const QPointer<QColorDialog> watched = panel;
    store.select(std::nullopt);
    settle();
    // A QPointer turns null when its object is destroyed, so this holds whether the panel was
    // deleted with its bar or only hidden.
    EXPECT_FALSE(watched && watched->isVisible());
}

// An unset or unreadable colour falls back to white on a dark board and black on a light one,
// while a valid colour is shown unchanged in both looks.
TEST_F(TextStyleBarTest, TheWellShowsTheColourTheTextIsDrawnIn)
{
    struct Case
    {
        std::optional<QString> textColor;
        bool light;
        QColor shown;
    };
    const Case cases[] = {
        {std::nullopt, false, Qt::white},
        {std::nullopt, true, Qt::black},
        {QStringLiteral("bogus"), true, Qt::black},
        {QStringLiteral("#FF8000"), true, QColor(255, 128, 0)},
        {QStringLiteral("#FF8000"), false, QColor(255, 128, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.textColor.value_or(QStringLiteral("none")).toStdString());
        CanvasItem item = box;
        item.textColor = c.textColor;
        // Set ahead of the items, so the refresh that follows already works with the look of this
        // row.
        store.meta.light = c.light;
        store.setItems({item});
        settle();
        EXPECT_EQ(bar()->colorWell()->color(), c.shown);
        // The well and the rule are held to the same answer, so the swatch cannot drift from the
        // colour the rule gives.
        EXPECT_EQ(Rules::drawnTextColor(item, c.light), c.shown);
    }
}

TEST_F(TextStyleBarTest, ScreenshotsWithTheFontMenuOpen)
{
    for (const bool light : {false, true}) {
        CanvasItem item = box;
        item.bold = true;
        item.align = QStringLiteral("center");
        // The empty optional gives both branches one type and leaves the colour unset in the dark
        // round, so that picture shows the default text colour.
        item.textColor = light ? QStringLiteral("#2F6AA3") : std::optional<QString>();
        // The palette a canvas window gives its board, as in the application.
        window.setPalette(CanvasWindow::canvasPalette(light));
        store.meta.light = light;
        store.setItems({item});
        settle();
        settle();
        QMenu *menu = bar()->fontMenu();
        const QPoint below = bar()->fontButton()->mapToGlobal(QPoint(0, bar()->fontButton()->height()));
        menu->popup(below);
        // The menu is a window of its own and is missing from a grab of the view. It is grabbed
        // separately and painted at its place relative to the view.
        QImage shot = view->grab().toImage();
        {
            // The inner scope ends the painter before the image is saved, since an image should
            // not be used while a painter is still active on it.
            QPainter painter(&shot);
            painter.drawPixmap(menu->pos() - view->mapToGlobal(QPoint(0, 0)), menu->grab());
        }
        menu->hide();
        const QString name
            = light ? QStringLiteral("text_style_bar_light.png") : QStringLiteral("text_style_bar_dark.png");
        EXPECT_TRUE(shot.save(shotFolder() + QLatin1Char('/') + name));
    }
}

// In a narrow window the bar is drawn smaller, as the item bars are: whole on the board, each
// control hit where it is drawn and the font label unshortened.
TEST_F(TextStyleBarTest, ANarrowWindowScalesTheBarAndItsHits)
{
    for (const int width : {360, 420, 520, 1000}) {
        window.resize(width, 700);
        view->resize(width, 700);
        settle();
        CanvasActionBar *actionBar = board()->actionBar();
        ASSERT_TRUE(actionBar && bar());
        // The scale is worked out from at least 470, so a bar that is naturally narrower still
        // shrinks as if it were that wide.
        const double scale = narrowBarScale(width, std::max(470, bar()->naturalWidth()));
        EXPECT_DOUBLE_EQ(bar()->scale(), scale) << width;
        // Each control and gap is rounded to whole pixels on its own.
        const qsizetype pieces = bar()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size();
        EXPECT_NEAR(bar()->width(), bar()->naturalWidth() * scale, pieces) << width;
        EXPECT_NEAR(bar()->height(), 40 * scale, 1) << width;
        const QRect onBoard = actionBar->geometry();
        // The bar must keep 7 pixels clear of the left and right edges of the view. Top and bottom
        // get no margin.
        EXPECT_TRUE(view->rect().adjusted(7, 0, -7, 0).contains(onBoard))
            << width << ": " << onBoard.left() << ".." << onBoard.right();
        for (QAbstractButton *control : bar()->findChildren<QAbstractButton *>()) {
            // Mapped to the coordinates of the view, the same ones the bar's rectangle, hitAt and
            // childAt are compared in.
            const QRect rect(control->mapTo(view, QPoint(0, 0)), control->size());
            const QString name
                = control->accessibleName().isEmpty() ? control->text() : control->accessibleName();
            EXPECT_TRUE(onBoard.contains(rect)) << width << ": " << name.toStdString();
            // Two lookups have to agree at the centre of each control: the board must assign the
            // point to the action bar, and Qt must find the control there, or a child inside it.
            EXPECT_EQ(board()->hitAt(QPointF(rect.center())).layer, HitTarget::Layer::ActionBar)
                << width << ": " << name.toStdString();
            QWidget *hit = view->childAt(rect.center());
            EXPECT_TRUE(hit == control || control->isAncestorOf(hit)) << width << ": " << name.toStdString();
        }
        // The label keeps its room as it shrinks, so "System" is drawn whole.
        QToolButton *font = bar()->fontButton();
        const double title = QFontMetricsF(font->font()).horizontalAdvance(QStringLiteral("System"));
        // The title is measured in the button's font, 8 is added on each side and 12 more, and the
        // sum is scaled once. A title 50 wide gives 78 at full scale and 39 at half. This holds
        // only while the button's font() stays the full-size one.
        EXPECT_NEAR(font->width(), (title + 2 * 8 + 12) * scale, 1.5) << width;
        if (width == 360) {
            for (const bool light : {false, true}) {
                store.setLight(light);
                settle();
                const QString name = QStringLiteral("/text_style_bar_360_%1.png")
                                         .arg(light ? QStringLiteral("light") : QStringLiteral("dark"));
                EXPECT_TRUE(view->grab().toImage().save(shotFolder() + name));
            }
            // Back to the dark look, so the wider rounds run under the same conditions as the
            // first.
            store.setLight(false);
        }
    }
}

// C059 is the telling row: its name is a bare code much like D050000L, yet it is a text face, so
// the answer cannot be guessed from the form of the name.
TEST(TextStyleRules, SymbolFontsAreNamedInTheInterfaceFace)
{
    const std::pair<const char *, bool> families[]
        = {{"Material Icons", false}, {"D050000L", false}, {"Standard Symbols PS", false},
            {"Noto Sans Math", false}, {"DejaVu Sans", true}, {"Noto Serif", true}, {"C059", true}};
    for (const auto &[family, latin] : families)
        EXPECT_EQ(Rules::writesLatin(QLatin1String(family)), latin) << family;
}

// "More Fonts" opens as one list on the screen that scrolls to every family; a click on a row
// sets the family and closes the menus.
TEST_F(TextStyleBarTest, MoreFontsStaysOnTheScreenAndScrollsToEveryFamily)
{
    for (const bool light : {false, true}) {
        window.setPalette(CanvasWindow::canvasPalette(light));
        store.setLight(light);
        settle();
        QMenu *menu = bar()->fontMenu();
        menu->popup(bar()->mapToGlobal(QPoint(0, bar()->height())));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QMenu *more = menu->actions().last()->menu();
        ASSERT_TRUE(more);
        // Opened by hand at the top right corner of its entry, about where a submenu appears
        // beside its parent. The screen check below depends on this starting point.
        more->popup(menu->mapToGlobal(menu->actionGeometry(menu->actions().last()).topRight()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(more));
        settle();
        const QRect screen = more->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(more->geometry()))
            << more->geometry().height() << " in " << screen.height();
        auto *list = more->findChild<QAbstractItemView *>();
        ASSERT_TRUE(list);
        const int rows = list->model()->rowCount();
        // The first, middle and last row stand for the whole list. The check asks for the full row
        // inside the viewport, so one cut off at the edge fails.
        for (const int row : {0, rows / 2, rows - 1}) {
            const QModelIndex index = list->model()->index(row, 0);
            list->scrollTo(index);
            EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(index))) << row;
        }
        // Undoes the scrolling of the loop, so the picture shows the top of the list.
        list->scrollToTop();
        settle();
        const QString folder = QStringLiteral(TAVELKO_BUILD_DIR "/screenshots");
        QDir().mkpath(folder);
        EXPECT_TRUE(more->grab().save(
            folder + QStringLiteral("/text_style_more_fonts_%1.png").arg(light ? "light" : "dark")));

        const QString chosen = QStringLiteral("DejaVu Serif");
        const int row = int(Rules::installedFamilies().indexOf(chosen));
        // indexOf gives -1 when the font is not installed. The test stops there, before an invalid
        // index is used for the click.
        ASSERT_GE(row, 0);
        const QModelIndex index = list->model()->index(row, 0);
        // The row must be scrolled into view before the click, because visualRect is relative to
        // the viewport and a row further down would lie outside it.
        list->scrollTo(index);
        settle();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        settle();
        EXPECT_EQ(store.items()[0].font, chosen);
        EXPECT_FALSE(more->isVisible());
        EXPECT_FALSE(menu->isVisible());
    }
}

// "More Fonts" answers the keys of any menu: the arrows, Home and End move the highlight and
// keep it in view, typing jumps to a name, Return picks the highlighted family (not the one under
// the pointer) and Escape closes the list alone. Keys go where the window system sends them: to
// the open menu's focus.
TEST_F(TextStyleBarTest, MoreFontsAnswersTheKeysOfAMenu)
{
    const QStringList families = Rules::installedFamilies();
    // The steps below use rows 3 and 4 and need the last row to be well away from them.
    ASSERT_GE(families.size(), 10);
    // With no widget given, Qt Test picks the receiver itself and prefers the focus of an open
    // popup. The keys therefore arrive only if the list really has that focus. The cast chooses
    // between the overloads for widgets and windows.
    const auto key = [](Qt::Key k) { QTest::keyClick(static_cast<QWidget *>(nullptr), k); };
    QMenu *menu = bar()->fontMenu();
    QMenu *more = menu->actions().last()->menu();
    ASSERT_TRUE(more);
    // Opens the list as a keyboard user does, with the last entry active and the Right key,
    // because the first check expects row 0 to be highlighted when it is opened that way.
    const auto open = [&] {
        menu->popup(bar()->mapToGlobal(QPoint(0, bar()->height())));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        menu->setActiveAction(menu->actions().last());
        key(Qt::Key_Right);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(more));
        settle();
    };
    open();
    auto *list = more->findChild<QAbstractItemView *>();
    ASSERT_TRUE(list);
    const auto row = [list] { return list->currentIndex().row(); };
    const auto shownInFull
        = [list] { return list->viewport()->rect().contains(list->visualRect(list->currentIndex())); };
    struct Step
    {
        Qt::Key key;
        int row;
    };
    const int last = int(families.size()) - 1;
    EXPECT_EQ(row(), 0) << "opened from the keyboard, on its first row";
    // Each step starts at the row the one before reached. Down on the last row and Up on the first
    // stay where they are, so the list does not wrap around.
    for (const Step &step :
        {Step {Qt::Key_Down, 1}, Step {Qt::Key_Down, 2}, Step {Qt::Key_Up, 1}, Step {Qt::Key_End, last},
            Step {Qt::Key_Down, last}, Step {Qt::Key_Home, 0}, Step {Qt::Key_Up, 0}}) {
        key(step.key);
        EXPECT_EQ(row(), step.row) << "after " << QKeySequence(step.key).toString().toStdString();
        EXPECT_TRUE(shownInFull()) << step.row;
    }
    // Typing jumps to the first name that begins with what was typed.
    const QString typed = QStringLiteral("dejavu se");
    // The expected row is worked out from the installed families, so the test does not depend on
    // what else is installed. "dejavu se" passes over DejaVu Sans, which differs only in its last
    // letter.
    const auto match = std::find_if(families.cbegin(), families.cend(),
        [&typed](const QString &family) { return family.startsWith(typed, Qt::CaseInsensitive); });
    ASSERT_NE(match, families.cend());
    // The space has to count as part of the name and not as a press on the highlighted row.
    QTest::keyClicks(static_cast<QWidget *>(nullptr), typed);
    EXPECT_EQ(row(), int(match - families.cbegin()));
    EXPECT_TRUE(shownInFull());
    // The pointer over a row highlights it; the keys move on from there.
    list->scrollToTop();
    // The pointer highlights row 3 and Down moves on to 4. Return must then pick row 4 although
    // the pointer still rests on row 3, which is why families[4] is expected.
    const QModelIndex pointed = list->model()->index(3, 0);
    QTest::mouseMove(list->viewport(), list->visualRect(pointed).center());
    ASSERT_EQ(row(), 3);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    settle();
    EXPECT_EQ(current().font, families[4]);
    EXPECT_FALSE(more->isVisible());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Font"));

    // Escape closes the list and leaves the font menu open; a second one closes that too.
    open();
    // Gives Escape a highlighted row that it must not pick.
    key(Qt::Key_Down);
    key(Qt::Key_Escape);
    EXPECT_FALSE(more->isVisible());
    EXPECT_TRUE(menu->isVisible());
    key(Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(current().font, families[4]) << "nothing chosen";
}

// A control's hover label gives way to the menu it opens and is gone once a choice is made,
// however long the pointer stays away.
TEST_F(TextStyleBarTest, TheMenuButtonsLabelsGoWhenTheirMenusOpen)
{
    struct Case
    {
        QToolButton *button;
        QString entry;
        double hovered; // seconds over the button before it is clicked
    };
    // The buttons are fetched once, when this list is built, so the bar has to keep the same
    // button widgets while the choices restyle its box.
    for (const Case &c : {Case {bar()->fontButton(), QStringLiteral("Mono"), 0.5},
             Case {bar()->fontButton(), QStringLiteral("System"), 0.2},
             Case {bar()->sizeButton(), QStringLiteral("32"), 0.5}}) {
        auto *name = c.button->findChild<HoverName *>();
        ASSERT_TRUE(name);
        const QPointF at = QRectF(c.button->rect()).center();
        // The enter event is made by hand and no leave event follows, so the label cannot rely on
        // one to go away.
        QEnterEvent enter(at, at, c.button->mapToGlobal(at));
        QApplication::sendEvent(c.button, &enter);
        fake.fakeMainQueue.advance(c.hovered);
        // The expectation is taken from the delay itself, so a row hovered for less time must show
        // no label yet.
        EXPECT_EQ(name->shown(), c.hovered >= HoverName::delay);
        QMenu *menu = c.button->menu();
        menu->popup(c.button->mapToGlobal(QPoint(0, c.button->height())));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        // Were a label still waiting when the menu opened, this second could bring it out over the
        // menu. The check therefore covers a pending label as well as a visible one.
        fake.fakeMainQueue.advance(1);
        EXPECT_FALSE(name->shown()) << "over the open menu: " << c.entry.toStdString();
        QAction *entry = action(menu, c.entry);
        ASSERT_TRUE(entry);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        settle();
        fake.fakeMainQueue.advance(1);
        EXPECT_FALSE(menu->isVisible());
        EXPECT_FALSE(name->shown()) << "after choosing " << c.entry.toStdString();
        nextStep();
    }
    // Mono was chosen first and System after it, which clears the font again, so only the size is
    // left stored.
    EXPECT_EQ(current().fontSize, 32);
    EXPECT_FALSE(current().font.has_value());
}

// A menu button is shaded while the pointer rests on it, and not once a choice in its menu was
// made with the pointer left on the menu, in either look.
TEST_F(TextStyleBarTest, AMenuButtonLosesItsHoverShadingOnceAChoiceIsMade)
{
    struct Case
    {
        // A pointer to the accessor and not the button itself, so the button can be asked for
        // again from the current bar after the choice.
        QToolButton *(TextStyleBar::*button)() const;
        QString entry;
    };
    for (const bool light : {false, true}) {
        window.setPalette(CanvasWindow::canvasPalette(light));
        store.setLight(light);
        for (const Case &c : {Case {&TextStyleBar::fontButton, QStringLiteral("Mono")},
                 Case {&TextStyleBar::sizeButton, QStringLiteral("32")}}) {
            QToolButton *button = (bar()->*c.button)();
            const std::string where = c.entry.toStdString() + (light ? " light" : " dark");
            // Left of the title, inside the capsule the shading fills.
            const auto shade = [this, &button] {
                // Reads one pixel of the window, 4 pixels in from the button's left edge at half
                // its height. The button is captured by reference, so the later call follows the
                // button fetched again.
                const QPoint spot = button->mapTo(&window, QPoint(4, button->height() / 2));
                return window.grab(QRect(spot, QSize(1, 1))).toImage().pixelColor(0, 0);
            };
            // The shade without hover is the yardstick for both checks, so no fixed colours are
            // needed and the same code serves both looks.
            const QColor bare = shade();
            const QPoint middle = button->rect().center();
            // The fake pointer has to agree with the enter event sent below, so that code asking
            // for the position gets the same answer as code that handles the event.
            fake.fakePointer.at = button->mapToGlobal(QPointF(middle));
            // As Qt's dispatch enters a widget: marked under the pointer, then told.
            button->setAttribute(Qt::WA_UnderMouse);
            const QPointF inside(middle);
            QEnterEvent enter(inside, inside, button->mapToGlobal(inside));
            QApplication::sendEvent(button, &enter);
            EXPECT_NE(shade(), bare) << where << ": hovered";
            QMenu *menu = button->menu();
            menu->popup(button->mapToGlobal(QPoint(0, button->height())));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
            QAction *entry = action(menu, c.entry);
            ASSERT_TRUE(entry) << where;
            const QPoint on = menu->actionGeometry(entry).center();
            // Moves the fake pointer onto the menu entry before the click, so it is no longer over
            // the button when the menu closes. The test sends the button no leave event of its
            // own.
            fake.fakePointer.at = menu->mapToGlobal(QPointF(on));
            QTest::mouseClick(menu, Qt::LeftButton, {}, on);
            nextStep();
            EXPECT_FALSE(menu->isVisible()) << where;
            button = (bar()->*c.button)();
            EXPECT_EQ(shade(), bare) << where << ": after the choice";
            // Puts the plain box back, so the next button starts from the default style and not
            // from the choice just made.
            store.setItems({box});
            store.select(box.id);
            nextStep();
        }
    }
}
