/*
 * Covers the colour picker of a sticky note, from name and swatch lookups and popover placement to
 * clicks in a live board. In the board tests the selected note gives the action bar a picker
 * button, which opens a popover holding a StickyPickerPanel. A choice there changes the note in
 * the store, adds one undo step and writes the look to the defaults, after which the panel shows
 * new marks. Button, popover and panel are looked up afresh through the fixture, since they come
 * and go with the selection.
 */
#include "board_test_support.h"

#include "canvas/board/sticky_picker_button.h"
#include "canvas/board/sticky_picker_panel.h"
#include "canvas/document/canvas_window.h"
#include "canvas/model/canvas_colors.h"
#include "platform/defaults.h"
#include "platform/undo_manager.h"
#include "ui/hover_name.h"
#include "ui/popover.h"

#include <QDir>
#include <QEnterEvent>
#include <QPainter>
#include <QTest>

using namespace BoardTest;

TEST(StickyPicker, DisplayNamesMatchExactKeysOnly)
{
    // A key that is not known falls back to Stone. That includes "Sky", as letter case counts, and
    // "blue", although a note stored as "blue" marks the sky swatch further down.
    const std::pair<const char *, const char *> names[]
        = {{"sky", "Sky"}, {"rose", "Rose"}, {"peach", "Peach"}, {"lilac", "Lilac"}, {"peri", "Periwinkle"},
            {"stone", "Stone"}, {"blue", "Stone"}, {"Sky", "Stone"}, {"", "Stone"}};
    for (const auto &[key, name] : names)
        EXPECT_EQ(paletteDisplayName(QLatin1String(key)), QLatin1String(name)) << key;
}

TEST(StickyPicker, SwatchesShowTheLookOfANoteOnALightCanvas)
{
    for (const QString &key : StickyPickerButton::colourKeys()) {
        // Solid puts white ink on the palette colour; tinted puts the palette colour on its tint,
        // the same pair that stickyColors gives a note on a light canvas.
        EXPECT_EQ(stickySwatch(key, true), (StickySwatch {paletteColor(key), Qt::white}));
        EXPECT_EQ(stickySwatch(key, false), (StickySwatch {paletteTint(key), paletteColor(key)}));
        const StickyColors note = stickyColors(key, false, true);
        EXPECT_EQ(stickySwatch(key, false), (StickySwatch {note.fill, note.ink}));
    }
}

TEST(PopoverPlacement, BelowTheAnchorAndInsideTheScreen)
{
    const QRect screen(0, 0, 800, 600);
    const QSize size(212, 190);
    struct Case
    {
        QRect anchor;
        int left;
        int arrowX;
    };
    // The anchor's centre is its left plus 17, and the popover wants its own middle, 106, under
    // it. For the anchor at 60 that would be 77 - 106 = -29, so the margin of 8 wins and the arrow
    // goes to 77 - 8 = 69. At 0 the arrow would be at 9 and is held at 22.
    const Case cases[] = {
        {QRect(300, 100, 34, 32), 317 - 106, 106}, // centred
        {QRect(0, 100, 34, 32), 8, 22}, // shifted right; the arrow stops at the rounded corner
        {QRect(770, 100, 34, 32), 800 - 8 - 212, 212 - 22}, // shifted left
        {QRect(60, 100, 34, 32), 8, 69}, // shifted, the arrow still on the anchor's centre
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.anchor.x());
        const PopoverPlacement place = Popover::placement(c.anchor, size, screen);
        // The popover touches the anchor: 100 + 32 = 132.
        EXPECT_EQ(place.frame, QRect(QPoint(c.left, 132), size));
        EXPECT_EQ(place.arrowX, c.arrowX);
    }
}

class StickyPickerTest : public BoardFixture
{
protected:
    StickyPickerTest()
    {
        store.setUndoManager(&undo);
        aNote.color = QStringLiteral("blue");
        store.setItems({aNote});
        store.select(aNote.id);
        settle();
    }

    // Settles first so that the bar matches the latest selection. Gives null when the board shows
    // no action bar, and panel() passes that on.
    StickyPickerButton *picker()
    {
        settle();
        CanvasActionBar *bar = board()->actionBar();
        return bar ? bar->picker() : nullptr;
    }
    StickyPickerPanel *panel()
    {
        Popover *popover = picker() ? picker()->popover() : nullptr;
        return popover ? static_cast<StickyPickerPanel *>(popover->content()) : nullptr;
    }
    void openPicker()
    {
        // A failed ASSERT in a helper leaves only the helper, so the calling test runs on.
        ASSERT_TRUE(picker());
        QTest::mouseClick(picker(), Qt::LeftButton);
        settle();
        ASSERT_TRUE(panel());
    }
    // Needs aNote's id to be in the store: the index is used as it comes.
    CanvasItem current() const { return store.items()[store.indexOf(aNote.id)]; }
    void choose(QAbstractButton *button)
    {
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        fake.advance(1);
    }
    QImage shotWithPopover()
    {
        settle();
        // The popover is a window of its own, so a grab of the view leaves it out; it is painted
        // on top at its global position less the view's.
        QImage shot = view->grab().toImage();
        QPainter painter(&shot);
        Popover *popover = picker()->popover();
        painter.drawPixmap(popover->pos() - view->mapToGlobal(QPoint(0, 0)), popover->grab());
        return shot;
    }
    Defaults &defaults() { return fake.memoryDefaults; }

    UndoManager undo;
    CanvasItem aNote = CanvasTest::note(300, 300, 240, 180);
};

TEST_F(StickyPickerTest, TheSwatchComesFirstAndOpensThePopoverBelowIt)
{
    ASSERT_TRUE(picker());
    EXPECT_EQ(board()->actionBar()->symbols().mid(0, 2), (QStringList {QStringLiteral("swatch"), QString()}));
    EXPECT_EQ(picker()->size(), QSize(34, 32));
    EXPECT_EQ(picker()->accessibleName(), QStringLiteral("Colour and background"));
    EXPECT_FALSE(picker()->isOpen());
    openPicker();
    EXPECT_TRUE(picker()->isOpen());
    Popover *popover = picker()->popover();
    ASSERT_TRUE(popover->isVisible());
    EXPECT_TRUE(popover->windowFlags().testFlag(Qt::Popup));
    // QRect::bottom() is the last row inside, so the popover starts one below it. For the 34 wide
    // button center() gives left + 16, hence the + 1 to reach 17.
    const QRect button(picker()->mapToGlobal(QPoint(0, 0)), picker()->size());
    EXPECT_EQ(popover->geometry().top(), button.bottom() + 1);
    EXPECT_EQ(popover->geometry().left() + popover->arrowX(), button.center().x() + 1);
    // A "blue" note marks the sky swatch; the swatches carry their display names.
    for (const QString &key : StickyPickerButton::colourKeys()) {
        EXPECT_EQ(StickyPickerPanel::isMarked(panel()->colourButton(key)), key == QLatin1String("sky"));
        EXPECT_EQ(panel()->colourButton(key)->accessibleName(), paletteDisplayName(key));
    }
    EXPECT_TRUE(StickyPickerPanel::isMarked(panel()->fillButton(false)));
    EXPECT_FALSE(StickyPickerPanel::isMarked(panel()->fillButton(true)));
}

TEST_F(StickyPickerTest, SwatchesNameTheirColourInsideThePopover)
{
    openPicker();
    QAbstractButton *peri = panel()->colourButton(QStringLiteral("peri"));
    HoverName *hover = peri->findChild<HoverName *>();
    ASSERT_TRUE(hover);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(peri, &enter);
    // Time is faked, so the name appears when the clock is moved just past the delay rather than
    // after a real wait.
    fake.advance(HoverName::delay + 0.05);
    ASSERT_TRUE(hover->shown());
    EXPECT_EQ(hover->name(), QStringLiteral("Periwinkle"));
    // Drawn in the popover's own window, below the swatch and inside the popover.
    EXPECT_EQ(hover->label()->window(), picker()->popover());
    EXPECT_TRUE(picker()->popover()->rect().contains(hover->label()->geometry()));
}

TEST_F(StickyPickerTest, EachChoiceIsOneStepAndThePopoverStaysOpen)
{
    openPicker();
    // Kept to show that a choice redraws the same panel instead of building a new one.
    StickyPickerPanel *shown = panel();
    struct Case
    {
        std::function<QAbstractButton *()> button;
        const char *undoName;
        // color and fill are what the note holds after the step; the sticky values are what the
        // defaults hold. Tinted is the absence of a fill, so it leaves no value in either place.
        std::optional<QString> color;
        std::optional<QString> fill;
        std::optional<QString> stickyColor;
        std::optional<QString> stickyFill;
    };
    const QString solid = QStringLiteral("solid");
    const QList<Case> cases {
        {[&] { return shown->colourButton(QStringLiteral("rose")); }, "Colour", QStringLiteral("rose"),
            std::nullopt, QStringLiteral("rose"), std::nullopt},
        // The present colour is still a step.
        {[&] { return shown->colourButton(QStringLiteral("rose")); }, "Colour", QStringLiteral("rose"),
            std::nullopt, QStringLiteral("rose"), std::nullopt},
        {[&] { return shown->fillButton(true); }, "Solid Note", QStringLiteral("rose"), solid,
            QStringLiteral("rose"), solid},
        {[&] { return shown->fillButton(true); }, "Solid Note", QStringLiteral("rose"), solid,
            QStringLiteral("rose"), solid},
        {[&] { return shown->colourButton(QStringLiteral("peri")); }, "Colour", QStringLiteral("peri"), solid,
            QStringLiteral("peri"), solid},
        {[&] { return shown->fillButton(false); }, "Tinted Note", QStringLiteral("peri"), std::nullopt,
            QStringLiteral("peri"), std::nullopt},
    };
    int steps = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.undoName);
        choose(c.button());
        ++steps;
        EXPECT_EQ(undo.undoActionName(), QLatin1String(c.undoName));
        EXPECT_EQ(current().color, c.color);
        EXPECT_EQ(current().fill, c.fill);
        EXPECT_EQ(defaults().stringValue(QStringLiteral("stickyColor")), c.stickyColor);
        EXPECT_EQ(defaults().stringValue(QStringLiteral("stickyFill")), c.stickyFill);
        EXPECT_FALSE(defaults().contains(QStringLiteral("stickyFill")) && !c.stickyFill)
            << "removed, not emptied";
        // Still open, the same panel, redrawn from the store.
        EXPECT_TRUE(picker()->isOpen());
        EXPECT_EQ(panel(), shown);
        EXPECT_TRUE(StickyPickerPanel::isMarked(shown->colourButton(paletteFamily(c.color))));
        EXPECT_TRUE(StickyPickerPanel::isMarked(shown->fillButton(c.fill.has_value())));
    }
    int undone = 0;
    // Repeated choices count too: six clicks give six undos, and the note is back to "blue".
    while (undo.canUndo()) {
        undo.undo();
        ++undone;
    }
    EXPECT_EQ(undone, steps);
    EXPECT_EQ(current(), aNote);
}

TEST_F(StickyPickerTest, EscapeAndAClickElsewhereCloseIt)
{
    openPicker();
    QTest::keyClick(picker()->popover(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(picker()->isOpen());
    EXPECT_FALSE(picker()->popover());

    openPicker();
    // Qt hands every press to the open popup, which closes when the press lies outside it.
    const QPoint elsewhere = board()->mapTo(board()->window(), QPoint(80, 80));
    // Sent to the QWindow and not to a widget, so that the press passes through Qt's popup
    // handling.
    QTest::mouseClick(board()->window()->windowHandle(), Qt::LeftButton, {}, elsewhere);
    settle();
    // The picker may be gone too if the click cleared the selection, hence the null check.
    EXPECT_FALSE(picker() && picker()->isOpen());
    EXPECT_FALSE(undo.canUndo());

    // A click on the swatch while it is open closes it rather than opening it again.
    store.select(aNote.id);
    openPicker();
    const QPoint onSwatch = picker()->mapTo(picker()->window(), QPoint(17, 16));
    QTest::mouseClick(picker()->window()->windowHandle(), Qt::LeftButton, {}, onSwatch);
    settle();
    EXPECT_FALSE(picker()->isOpen());

    openPicker();
    const QPointer<Popover> popover = picker()->popover();
    store.select(std::nullopt);
    settle();
    // QPointer turns null when the popover is deleted, so a deleted popover and a hidden one both
    // pass.
    EXPECT_FALSE(popover && popover->isVisible()) << "the popover goes with its bar";
}

TEST_F(StickyPickerTest, ScreenshotsOfThePopover)
{
    const QString folder = QStringLiteral(TAVELKO_BUILD_DIR "/screenshots");
    QDir().mkpath(folder);
    for (const bool light : {false, true}) {
        CanvasItem item = aNote;
        item.color = QStringLiteral("peach");
        item.fill = light ? std::nullopt : std::optional(QStringLiteral("solid"));
        // The palette a canvas window gives its board, as in the application.
        window.setPalette(CanvasWindow::canvasPalette(light));
        store.meta.light = light;
        store.setItems({item});
        store.select(item.id);
        openPicker();
        const QString name
            = light ? QStringLiteral("sticky_picker_light.png") : QStringLiteral("sticky_picker_dark.png");
        EXPECT_TRUE(shotWithPopover().save(folder + QLatin1Char('/') + name));
        // Closed before the next look, because a click on the swatch of an open picker would close
        // it.
        QTest::keyClick(picker()->popover(), Qt::Key_Escape);
        settle();
    }
}
