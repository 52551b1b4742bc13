/*
 * Exercises the canvas store's text boxes, notes, note marks and fonts through the store's public
 * calls, then reads back items, defaults and the undo manager. Text height comes from a
 * replaceable measuring callback, so the fitting tests choose a height and check the arithmetic
 * around it, while the last font test measures real fonts. Whether edits share an undo step
 * depends on the pass and the clock, so tests call endPass and advance the fake clock where they
 * need separate steps. Changes that bypass undo are watched through onChange and changeCount.
 */
#include "canvas_store_support.h"

#include "canvas/model/font_substitutes.h"
#include "platform/defaults.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

using namespace CanvasTest;

// Replaces the store's text measuring with a stub, so expected heights do not depend on the fonts
// installed on the machine.
class CanvasStoreTextTest : public StoreTest
{
protected:
    void SetUp() override
    {
        open();
        // The stub returns whatever measuredHeight holds at the time of the call, so a test can
        // change it between edits. It also logs the text and the width it was asked for, which
        // shows how the store prepares both before measuring. The font is ignored here.
        store->measureText = [this](const QString &text, const QFont &, double width) {
            measured.append({text, width});
            return measuredHeight;
        };
    }
    // Turns a note into a text box by clearing its colour and setting the fill to "clear". That
    // fill matters: an item left as an ordinary note keeps its height when fitted.
    CanvasItem textBox(double height, std::optional<double> fontSize = std::nullopt)
    {
        CanvasItem item = note(0, 0, 300, height);
        item.color.reset();
        item.fill = QStringLiteral("clear");
        item.fontSize = fontSize;
        return item;
    }
    // Valid only for an item still in the store, because indexOf gives -1 for an id it cannot find
    // and that would index out of range.
    const CanvasItem &item(const QUuid &id) const { return store->items()[store->indexOf(id)]; }

    double measuredHeight = 20;
    QList<std::pair<QString, double>> measured;
};

TEST_F(CanvasStoreTextTest, StartTextMakesAFreshTextBoxWithoutUndo)
{
    const QUuid id = store->startText({100, 200});
    const CanvasItem &box = item(id);
    // The point given is not the top left corner: x is kept, but the box starts 14 above it, 200 -
    // 14 = 186.
    EXPECT_EQ(box.rect(), QRectF(100, 186, 260, 44));
    EXPECT_EQ(box.text, QString());
    EXPECT_EQ(box.fill, QStringLiteral("clear"));
    EXPECT_EQ(store->selectedIDs(), QSet<QUuid> {id});
    EXPECT_EQ(store->editingID(), id);
    EXPECT_TRUE(store->freshText.contains(id));
    // An untouched box leaves nothing to undo; the step is recorded when its text is committed.
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(CanvasStoreTextTest, CommittingAFreshTextBox)
{
    const QUuid blank = store->startText({0, 0});
    // Text made of nothing but white space counts as blank, so the box is removed without leaving
    // a step behind.
    store->commitNewText(blank, QStringLiteral("  \n "));
    EXPECT_EQ(store->indexOf(blank), -1);
    EXPECT_FALSE(store->freshText.contains(blank));
    EXPECT_FALSE(undo.canUndo());

    const QUuid written = store->startText({0, 0});
    // The trailing space survives the commit: white space is only used to decide whether the text
    // is blank, not trimmed from what is stored.
    store->commitNewText(written, QStringLiteral("word "));
    EXPECT_EQ(item(written).text, QStringLiteral("word "));
    // The stub gives 20, and 20 + 16 of padding is 36, which is raised to the minimum of 38.
    EXPECT_EQ(item(written).height, 38) << "fitted";
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Add Text"));
    // Creation and text form one step, so a single undo removes the whole box and not just the
    // word.
    undo.undo();
    EXPECT_EQ(store->indexOf(written), -1);
}

TEST_F(CanvasStoreTextTest, FittingHeightsHasAMinimumAndATolerance)
{
    struct Case
    {
        double height;
        std::optional<double> fontSize;
        double measured;
        double expected;
    };
    // The fitted height is the measured height plus 16, rounded up, and at least the font size
    // plus 20, where a missing size counts as 18. Measured 28.5 gives 44.5, rounded to 45, which
    // is only 1 away from 44 and so is ignored. Measured 29.5 gives 45.5, rounded to 46, which is
    // 2 away and applied. Measured 100.2 gives 116.2, hence 117.
    const Case cases[] = {
        {100, 40.0, 10, 60}, // never below fontSize + 20
        {100, std::nullopt, 10, 38}, // never below 38 without a size
        {44, std::nullopt, 28.5, 44}, // 45 is within a point: unchanged
        {44, std::nullopt, 29.5, 46},
        {44, std::nullopt, 100.2, 117},
    };
    for (const Case &c : cases) {
        const CanvasItem box = textBox(c.height, c.fontSize);
        // Each case replaces all items, so the box under test is at index 0.
        store->setItems({box});
        measuredHeight = c.measured;
        store->fitTextHeight(box.id);
        EXPECT_EQ(store->items()[0].height, c.expected) << c.measured;
    }
    // The text is measured in the box width less 22, here 300 - 22 = 278.
    EXPECT_EQ(measured.last(), std::make_pair(QStringLiteral("note"), 278.0));

    CanvasItem noText = textBox(44);
    noText.text.reset();
    // A width of 30 would leave only 8 for the text, so this box shows the lower bound of 20. Its
    // missing text is measured as a single space.
    noText.width = 30;
    CanvasItem sticky = note(0, 0, 100, 44);
    store->setItems({noText, sticky});
    store->fitTextHeight(noText.id);
    EXPECT_EQ(measured.last(), std::make_pair(QStringLiteral(" "), 20.0));
    // The stub would ask for a taller item, 100.2 + 16, yet the note stays at 44 because fitting
    // applies to text boxes only.
    store->fitTextHeight(sticky.id);
    EXPECT_EQ(store->items()[1].height, 44);
}

TEST_F(CanvasStoreTextTest, FittingCountsAsAnEditWithoutUndo)
{
    int edits = 0;
    store->onChange = [&edits] { ++edits; };
    const CanvasItem box = textBox(300);
    store->setItems({box});
    // The count is taken after setItems, so that only the fit itself is compared.
    const int changes = store->changeCount();
    store->fitTextHeight(box.id);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(store->changeCount(), changes + 1);
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(CanvasStoreTextTest, CommitDraftsNamesTheStepByWhatChanged)
{
    CanvasItem sticky = note(0, 0);
    sticky.title = QStringLiteral("Old");
    store->setItems({sticky});
    // Only the title differs from the stored item here, so the step is named after the rename.
    store->commitDrafts(sticky.id, QStringLiteral("note"), QStringLiteral("New"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Rename Note"));
    // Ending the pass and moving the clock on keeps the next commit out of the rename's undo
    // group.
    endPass();
    fake.advance(1);
    // Text and title both change this time. They form one step, named after the text, and the
    // single undo below brings back both.
    store->commitDrafts(sticky.id, QStringLiteral("text"), QStringLiteral("Newer"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Edit Text"));
    EXPECT_EQ(item(sticky.id).title, QStringLiteral("Newer"));
    EXPECT_EQ(item(sticky.id).text, QStringLiteral("text"));
    undo.undo();
    EXPECT_EQ(item(sticky.id).title, QStringLiteral("New"));
    EXPECT_FALSE(undo.canUndo() && undo.undoActionName() == QStringLiteral("Edit Text"));

    // After the undo the text is "note" again, so this commit brings nothing new and the rename
    // stays the latest step.
    store->commitDrafts(sticky.id, QStringLiteral("note"), std::nullopt);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Rename Note")) << "unchanged: no step";
}

TEST_F(CanvasStoreTextTest, NotesTakeTheRememberedColourAndFill)
{
    const QRectF view(0, 0, 1000, 800);
    const QUuid first = store->addNote(view);
    EXPECT_EQ(item(first).color, QStringLiteral("stone"));
    EXPECT_FALSE(item(first).fill);
    EXPECT_EQ(item(first).title, QStringLiteral("Note 1"));
    // A new note is 240 by 180 and centred in the view: (1000 - 240) / 2 = 380 and (800 - 180) / 2
    // = 310.
    EXPECT_EQ(item(first).rect(), QRectF(380, 310, 240, 180));
    EXPECT_EQ(store->editingID(), first);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Add"));

    store->setNoteColor(first, QStringLiteral("blue"));
    store->setNoteFill(first, true);
    EXPECT_EQ(item(first).color, QStringLiteral("blue"));
    EXPECT_EQ(item(first).fill, QStringLiteral("solid"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Solid Note"));
    const QUuid second = store->addNote(view);
    // The remembered value is "blue", as the defaults show further down, but a note created from
    // it gets "sky". Recolouring an existing note, by contrast, stores the name exactly as given.
    EXPECT_EQ(item(second).color, QStringLiteral("sky"));
    EXPECT_EQ(item(second).fill, QStringLiteral("solid"));
    // The centre is already taken by the first note, so the second is shifted by 24 both ways: 380
    // + 24 and 310 + 24.
    EXPECT_EQ(QPointF(item(second).x, item(second).y), QPointF(404, 334));

    // The title counts notes, whatever their titles.
    store->setTitle(first, QStringLiteral("Note 3"));
    EXPECT_EQ(item(store->addNote(view)).title, QStringLiteral("Note 3"));

    // The id belongs to no item, yet the remembered fill is still cleared: the preference does not
    // depend on finding the note.
    store->setNoteFill(QUuid::createUuid(), false);
    EXPECT_FALSE(platform().defaults->contains(QStringLiteral("stickyFill")));

    // A colour is remembered from notes only, and an unchanged colour still records a step.
    const CanvasItem box = textBox(44);
    store->setItems(QList<CanvasItem>(store->items()) << box);
    store->setNoteColor(box.id, QStringLiteral("red"));
    EXPECT_EQ(platform().defaults->stringValue(QStringLiteral("stickyColor")), QStringLiteral("blue"));
    endPass();
    fake.advance(1);
    store->setNoteColor(box.id, QStringLiteral("red"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Colour"));
}

TEST_F(CanvasStoreTextTest, DrawingOnANoteBringsItForwardQuietly)
{
    const CanvasItem sticky = note(0, 0);
    store->setItems({sticky, note(50, 50)});
    int edits = 0;
    store->onChange = [&edits] { ++edits; };
    // Both modes are switched on first, to show that starting to draw ends text editing and turns
    // the eraser off.
    store->erasing = true;
    store->setEditingID(sticky.id);
    store->startDrawing(sticky.id);
    EXPECT_EQ(store->items().last().id, sticky.id);
    EXPECT_EQ(store->drawingNoteID(), sticky.id);
    EXPECT_FALSE(store->editingID());
    EXPECT_FALSE(store->erasing);
    // The reorder has no undo step, so the store itself reports the edit, once.
    EXPECT_EQ(edits, 1);
    EXPECT_FALSE(undo.canUndo());

    // Points are a flat list of x and y pairs, given as fractions of the note's size, not canvas
    // coordinates. Unlike starting to draw, adding a mark is undoable.
    store->addNoteMark(sticky.id, NoteMark {{0.1, 0.1, 0.2, 0.2}, QStringLiteral("ink"), 2.5, true});
    EXPECT_EQ(store->items().last().marks->size(), 1);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Draw"));
}

TEST_F(CanvasStoreTextTest, EraserCutsMarks)
{
    const NoteMark line {{0.1, 0.5, 0.9, 0.5}, QStringLiteral("rose"), 2, true};
    const NoteMark tiny {{0.5, 0.5, 0.52, 0.5}, QStringLiteral("ink"), 2, std::nullopt};
    // Five values are two points and a stray number. Such a mark must come through untouched when
    // the eraser misses it.
    const NoteMark far {{0.1, 0.1, 0.2, 0.1, 0.3}, QStringLiteral("ink"), 2, std::nullopt};
    struct Case
    {
        QPointF eraser;
        QList<NoteMark> marks;
        QList<QList<double>> expected;
    };
    // The expected ends fit a line sampled in 53 equal steps of about 0.0151 and rounded to four
    // decimals. Around 0.5 the last sample kept on the left is 0.1 + 19 × 0.0151 = 0.3868, and on
    // the right 0.1 + 34 × 0.0151 = 0.6132. At the line's end the cut leaves one piece, not two.
    // The tiny mark lies wholly under the eraser and disappears.
    const Case cases[] = {
        {{0.5, 0.5}, {line}, {{0.1, 0.5, 0.3868, 0.5}, {0.6132, 0.5, 0.9, 0.5}}},
        {{0.9, 0.5}, {line}, {{0.1, 0.5, 0.7943, 0.5}}},
        {{0.5, 0.5}, {far, tiny}, {{0.1, 0.1, 0.2, 0.1, 0.3}}},
    };
    for (const Case &c : cases) {
        CanvasItem sticky = note(0, 0, 100, 100);
        sticky.marks = c.marks;
        store->setItems({sticky});
        // Clearing the flag makes each case start a stroke of its own.
        store->erasing = false;
        store->eraseNoteMarks(sticky.id, c.eraser, 9);
        QList<QList<double>> points;
        for (const NoteMark &mark : *store->items()[0].marks) {
            points.append(mark.points);
            // The five-value mark is the ink one and the remaining pieces come from the rose line,
            // so this checks that cut pieces inherit their colour.
            EXPECT_EQ(mark.color, mark.points.size() == 5 ? QStringLiteral("ink") : QStringLiteral("rose"));
        }
        EXPECT_EQ(points, c.expected) << c.eraser.x();
    }
    EXPECT_EQ(store->items()[0].marks->first(), far) << "untouched marks stay exact";
}

TEST_F(CanvasStoreTextTest, OneEraserStrokeIsOneStep)
{
    CanvasItem sticky = note(0, 0, 100, 100);
    sticky.marks = QList<NoteMark> {{{0.0, 0.5, 1.0, 0.5}, QStringLiteral("ink"), 2, std::nullopt}};
    store->setItems({sticky});
    store->eraseNoteMarks(sticky.id, {0.9, 0.9}, 9);
    EXPECT_FALSE(undo.canUndo()) << "nothing under the eraser";
    // The miss above recorded nothing, so the step begins with this first real cut.
    store->eraseNoteMarks(sticky.id, {0.2, 0.5}, 9);
    endPass();
    fake.advance(1);
    // A new pass and a second's wait would normally separate two steps. The stroke is still going
    // on, so this cut joins the first: three pieces go back to one line with one undo.
    store->eraseNoteMarks(sticky.id, {0.5, 0.5}, 9);
    endPass();
    EXPECT_EQ(store->items()[0].marks->size(), 3);
    undo.undo();
    EXPECT_EQ(store->items()[0].marks->size(), 1);
    EXPECT_FALSE(undo.canUndo());

    store->erasing = false;
    store->eraseNoteMarks(sticky.id, {0.5, 0.5}, 9);
    // Ending the stroke between the cuts gives each its own step. The undo therefore takes back
    // only the second cut, leaving the two pieces made by the first.
    store->erasing = false;
    endPass();
    fake.advance(1);
    store->eraseNoteMarks(sticky.id, {0.8, 0.5}, 9);
    endPass();
    undo.undo();
    EXPECT_EQ(store->items()[0].marks->size(), 2);
}

TEST(FontSubstitutes, DesignsAndFamiliesMapToInstalledFonts)
{
    // A name without an entry, like the last one, is returned unchanged; whether such a family
    // exists is decided later, in textFont.
    const std::pair<const char *, const char *> table[] = {{"system", "Inter"}, {"serif", "Noto Serif"},
        {"rounded", "Comfortaa"}, {"mono", "DejaVu Sans Mono"}, {"Didot", "GFS Didot"},
        {"Futura", "League Spartan"}, {"Helvetica Neue", "Nimbus Sans"}, {"Palatino", "P052"},
        {"Snell Roundhand", "Z003"}, {"Menlo-Unknown", "Menlo-Unknown"}};
    for (const auto &[name, family] : table)
        EXPECT_EQ(FontSubstitutes::family(QLatin1String(name)), QLatin1String(family));

    CanvasItem box;
    box.fontSize = 40;
    box.bold = true;
    QFont font = CanvasStore::textFont(box);
    EXPECT_EQ(font.pointSizeF(), 40);
    EXPECT_EQ(font.weight(), QFont::Bold);
    box.font = QStringLiteral("mono");
    box.bold.reset();
    // Without bold the weight depends on the family: the mono design gets Medium, while the
    // fallback below gets Normal.
    EXPECT_EQ(CanvasStore::textFont(box).weight(), QFont::Medium);
    EXPECT_EQ(CanvasStore::textFont(box).family(), QStringLiteral("DejaVu Sans Mono"));
    box.font = QStringLiteral("No Such Family");
    box.italic = true;
    font = CanvasStore::textFont(box);
    // A family that is not installed falls back to Inter, and the italic flag still applies.
    EXPECT_EQ(font.family(), QStringLiteral("Inter"));
    EXPECT_TRUE(font.italic());
    EXPECT_EQ(font.weight(), QFont::Normal);
    // This substitute may be absent on a machine, in which case textFont could not return it, so
    // the check is conditional.
    if (QFontDatabase::hasFamily(QStringLiteral("GFS Didot"))) {
        box.font = QStringLiteral("Didot");
        EXPECT_EQ(CanvasStore::textFont(box).family(), QStringLiteral("GFS Didot"));
    }
}

TEST(FontSubstitutes, MeasuredHeightsGrowWithLines)
{
    CanvasItem box;
    const QFont font = CanvasStore::textFont(box);
    EXPECT_EQ(FontSubstitutes::measuredHeight(QString(), font, 200), 0);
    const double one = FontSubstitutes::measuredHeight(QStringLiteral("Hello"), font, 200);
    // Line spacing differs between fonts, so the range is wide: 23.4 give or take 5.4, that is
    // from 18 to 28.8.
    EXPECT_NEAR(one, 18 * 1.3, 18 * 0.3) << "one line of an 18-point font";
    const double two = FontSubstitutes::measuredHeight(QStringLiteral("Hello\nthere"), font, 200);
    EXPECT_NEAR(two, 2 * one, 1);
    const double wrapped
        = FontSubstitutes::measuredHeight(QStringLiteral("one two three four five six"), font, 40);
    // At a width of 40 the six words must wrap onto at least about three lines; the exact breaks
    // depend on the font, so only a lower bound is checked.
    EXPECT_GT(wrapped, 3 * one - 1);
}

TEST_F(CanvasStoreTextTest, AnEditThatChangesTheHeightIsOneNotice)
{
    int notices = 0;
    // Closed undo groups and direct edit reports go into one counter, because either one tells the
    // document that it was edited. A refit reported separately from its text change would show up
    // as 2.
    QObject::connect(&undo, &UndoManager::didCloseUndoGroup, [&notices] { ++notices; });
    store->onChange = [&notices] { ++notices; };
    measuredHeight = 200;
    const QUuid fresh = store->startText({0, 0});
    store->commitNewText(fresh, QStringLiteral("a long text"));
    endPass();
    EXPECT_EQ(item(fresh).height, 216);
    EXPECT_EQ(notices, 1);

    notices = 0;
    measuredHeight = 400;
    store->commitDrafts(fresh, QStringLiteral("a longer text"), std::nullopt);
    endPass();
    EXPECT_EQ(item(fresh).height, 416);
    EXPECT_EQ(notices, 1);
}

TEST_F(CanvasStoreTextTest, RestylingIsOneNamedStepThatRefitsTheBox)
{
    const CanvasItem box = textBox(40, 18);
    const CanvasItem other = textBox(40);
    store->setItems({box, other});
    // The measured height follows the size, so a new size gives a new height.
    store->measureText = [](const QString &, const QFont &font, double) { return font.pointSizeF() * 2; };
    store->restyleText(box.id, QStringLiteral("Text Size"), [](CanvasItem &item) { item.fontSize = 40; });
    endPass();
    EXPECT_EQ(item(box.id).fontSize, 40);
    // 40 × 2 + 16 = 96.
    EXPECT_EQ(item(box.id).height, 96);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Text Size"));
    undo.undo();
    EXPECT_EQ(item(box.id), box) << "the size and the new height are one step";

    // The box is refitted even when the change leaves the style as it was.
    fake.advance(1);
    store->restyleText(other.id, QStringLiteral("Bold"), [](CanvasItem &) {});
    endPass();
    // No size is set, so 18 is used: 18 × 2 + 16 = 52, up from 40.
    EXPECT_EQ(item(other.id).height, 52);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Bold"));

    // An id that names no item records nothing.
    fake.advance(1);
    const QString last = undo.undoActionName();
    bool called = false;
    store->restyleText(
        QUuid::createUuid(), QStringLiteral("Italic"), [&called](CanvasItem &) { called = true; });
    endPass();
    EXPECT_FALSE(called);
    EXPECT_EQ(undo.undoActionName(), last);
}
