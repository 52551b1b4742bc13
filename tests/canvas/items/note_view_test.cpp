/*
 * Checks how a note is laid out and how the marks drawn on it are painted and kept. The layout
 * tests build an item, get its parts from NoteLayout::of at a zoom and compare rectangles, texts
 * and colours. The marks tests paint one NoteMarksLayer several times, since it keeps a picture
 * between calls, and read renderings() and lastRedrawn() to see how much was drawn. A mended
 * picture must equal, pixel for pixel, the one a fresh layer draws. Mark points are fractions of
 * the note's size, stored as x, y, x, y.
 */
#include "canvas/items/note_layout.h"
#include "canvas/items/note_marks_layer.h"
#include "canvas/model/canvas_store_support.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegion>
#include <gtest/gtest.h>

namespace {

NoteMark markOf(const QList<double> &points, const QString &color = QStringLiteral("ink"), double width = 2.5,
    std::optional<bool> highlighter = std::nullopt)
{
    return NoteMark {points, color, width, highlighter};
}

// What the layer shows of the marks on a transparent picture of `size` points, at the ratio.
QImage shownMarks(NoteMarksLayer &layer, QSizeF size, const QRectF &note, const QList<NoteMark> &marks,
    double zoom, double pixelRatio)
{
    // The picture is in device pixels: 320 x 220 points at ratio 1.5 give 480 x 330.
    QImage target((size * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    // With the painter scaled, the note's rectangle stays in points, so the ratio is also handed
    // to the layer as a number.
    painter.scale(pixelRatio, pixelRatio);
    layer.paint(painter, note, marks, Qt::darkBlue, zoom, pixelRatio);
    return target;
}

// The height of 180 is fixed here because the zoom test works out the note's bottom edge from it.
CanvasItem noteOfWidth(double width)
{
    CanvasItem item = CanvasTest::note(0, 0, width, 180);
    item.color = QStringLiteral("sky");
    return item;
}

// Places the note at (10, 20) rather than at the origin, so a part that forgets the frame's offset
// fails. The frame is already zoomed, while the item keeps its stored size.
NoteLayout layoutAt(const CanvasItem &item, double zoom, NoteLayout::State state = {})
{
    return NoteLayout::of(item, QRectF(10, 20, item.width * zoom, item.height * zoom), zoom, state);
}

} // namespace

TEST(NoteLayoutTest, NarrowAndCompactRulesFollowTheStoredWidthAtEveryZoom)
{
    // Sizes are for zoom 1; the loop multiplies them by each zoom.
    struct Case
    {
        double width;
        bool narrow;
        bool compact;
        double titleSize;
        double inset;
        bool rule;
    };
    // The three widths fall on different sides of the two limits: 120 is narrow and compact, 200
    // is compact only, 300 is neither. The rule and the delete button go away with narrow, not
    // with compact.
    const Case cases[] = {
        {120, true, true, 12, 10, false},
        {200, false, true, 15, 16, true},
        {300, false, false, 15, 16, true},
    };
    for (const Case &c : cases) {
        for (const double z : {0.5, 1.0, 2.0}) {
            SCOPED_TRACE(QStringLiteral("width %1 zoom %2").arg(c.width).arg(z).toStdString());
            // Hovering is one of the states that show the buttons, which the checks on the toggle
            // and the delete button need.
            const NoteLayout layout = layoutAt(noteOfWidth(c.width), z, {.hovering = true});
            EXPECT_EQ(layout.narrow, c.narrow);
            EXPECT_EQ(layout.compactToggle, c.compact);
            EXPECT_DOUBLE_EQ(layout.titleFont.pointSizeF(), c.titleSize * z);
            // 10 and 20 are the frame's corner from layoutAt. At width 300 and zoom 2 the header
            // starts at 10 + 16 * 2 = 42 across and 20 + 12 * 2 = 44 down.
            EXPECT_DOUBLE_EQ(layout.header.left() - 10, c.inset * z);
            EXPECT_DOUBLE_EQ(layout.header.top() - 20, 12 * z);
            EXPECT_DOUBLE_EQ(layout.header.height(), 24 * z);
            EXPECT_DOUBLE_EQ(layout.body.top(), layout.header.bottom() + 8 * z);
            // 20 + 180 * z is the note's bottom edge. At zoom 2 that is 380, so the body ends at
            // 352.
            EXPECT_DOUBLE_EQ(20 + 180 * z - layout.body.bottom(), 14 * z);
            EXPECT_EQ(layout.toggleWord.isEmpty(), c.compact) << "the compact toggle is the symbol alone";
            EXPECT_EQ(!layout.rule.isEmpty(), c.rule);
            EXPECT_EQ(!layout.deleteButton.isEmpty(), c.rule);
            if (c.rule) {
                EXPECT_DOUBLE_EQ(layout.rule.width(), 1) << "the rule is not zoomed";
                EXPECT_DOUBLE_EQ(layout.deleteButton.width(), 18 * z);
                EXPECT_DOUBLE_EQ(layout.deleteButton.right(), layout.header.right());
                EXPECT_DOUBLE_EQ(layout.deleteButton.left() - layout.rule.right(), 8 * z);
            } else {
                // Without a delete button the toggle takes the right end of the header.
                EXPECT_DOUBLE_EQ(layout.toggle.right(), layout.header.right());
            }
            EXPECT_LE(layout.title.right(), layout.toggle.left() - 4 * z) << "the spacer stays";
        }
    }
    // A resize in progress does not change the rules: the stored width decides.
    const NoteLayout drafted
        = NoteLayout::of(noteOfWidth(120), QRectF(0, 0, 400, 180), 1, {.hovering = true});
    // The frame is 400 wide and the item still 120. If the frame decided, the note would not be
    // narrow here.
    EXPECT_TRUE(drafted.narrow);
}

TEST(NoteLayoutTest, TitlesPlaceholdersAndButtons)
{
    CanvasItem note = noteOfWidth(240);
    EXPECT_EQ(layoutAt(note, 1).titleText, QStringLiteral("Note"));
    note.title = QString();
    EXPECT_EQ(layoutAt(note, 1).titleText, QStringLiteral("Note"));
    note.title = QStringLiteral("Plan");
    EXPECT_EQ(layoutAt(note, 1).titleText, QStringLiteral("Plan"));

    // The buttons are hidden at rest, and each of the three states is enough by itself to show
    // them.
    EXPECT_FALSE(layoutAt(note, 1).buttonsShown);
    for (const NoteLayout::State state : {NoteLayout::State {.hovering = true},
             NoteLayout::State {.editing = true}, NoteLayout::State {.drawing = true}})
        EXPECT_TRUE(layoutAt(note, 1, state).buttonsShown);
    // The toggle names the other mode: Draw while typing, Type while drawing. The word is there
    // because a width of 240 is not compact.
    EXPECT_EQ(layoutAt(note, 1, {.hovering = true}).toggleWord, QStringLiteral("Draw"));
    EXPECT_EQ(layoutAt(note, 1, {.hovering = true}).toggleSymbol, QStringLiteral("pencil"));
    EXPECT_EQ(layoutAt(note, 1, {.drawing = true}).toggleWord, QStringLiteral("Type"));
    EXPECT_EQ(layoutAt(note, 1, {.drawing = true}).toggleSymbol, QStringLiteral("textformat"));

    // The placeholder stands in for missing text, so the text has to be empty for the cases below.
    note.text = QString();
    struct Case
    {
        NoteLayout::State state;
        bool marked;
        QString shown;
    };
    // The placeholder needs a selected note that has no marks and is not being drawn on. Each of
    // the last three cases breaks one of these conditions.
    const Case cases[] = {
        {{.selected = true}, false, QStringLiteral("Click to write")},
        {{.selected = true}, true, QString()},
        {{}, false, QString()},
        {{.drawing = true, .selected = true}, false, QString()},
    };
    for (const Case &c : cases) {
        CanvasItem item = note;
        if (c.marked)
            item.marks = QList<NoteMark> {markOf({0.1, 0.1, 0.5, 0.5})};
        const NoteLayout layout = layoutAt(item, 1, c.state);
        EXPECT_EQ(layout.bodyText, c.shown);
        // The fainter opacity comes with the empty text and not with the placeholder: it holds
        // also where nothing is shown.
        EXPECT_DOUBLE_EQ(layout.bodyOpacity, 0.55);
    }
    note.text = QStringLiteral("Words");
    EXPECT_EQ(layoutAt(note, 1, {.selected = true}).bodyText, QStringLiteral("Words"));
    EXPECT_DOUBLE_EQ(layoutAt(note, 1).bodyOpacity, 1);
    // The body font is 14 points at zoom 1, so 28 at zoom 2. The zoom is given both to the layout
    // and to bodyLayout.
    EXPECT_DOUBLE_EQ(layoutAt(note, 2).bodyLayout(2).font.pointSizeF(), 28);
    EXPECT_EQ(layoutAt(note, 1).bodyLayout(1).font.weight(), QFont::Medium);
}

TEST(NoteLayoutTest, OnlyATintedNoteOnADarkCanvasHasABorder)
{
    CanvasItem note = noteOfWidth(240);
    EXPECT_TRUE(layoutAt(note, 1, {.light = false}).colors.border);
    EXPECT_FALSE(layoutAt(note, 1, {.light = true}).colors.border);
    // Only the fill changes here, so the border lost on the dark canvas is due to the solid fill.
    note.fill = QStringLiteral("solid");
    EXPECT_FALSE(layoutAt(note, 1, {.light = false}).colors.border);
    EXPECT_EQ(layoutAt(note, 1).colors.ink, QColor(Qt::white));
}

TEST(NoteLayoutTest, PartsTakeClicksExceptTitleAndBodyWhileDrawing)
{
    const CanvasItem note = noteOfWidth(240);
    const NoteLayout layout = layoutAt(note, 1, {.hovering = true});
    EXPECT_EQ(layout.partAt(layout.title.center(), false), NoteLayout::Title);
    EXPECT_EQ(layout.partAt(layout.body.center(), false), NoteLayout::Body);
    EXPECT_EQ(layout.partAt(layout.toggle.center(), false), NoteLayout::Toggle);
    EXPECT_EQ(layout.partAt(layout.deleteButton.center(), false), NoteLayout::Delete);
    // While drawing, the title and the body give up their clicks, but the toggle must keep its
    // own, as it is the way back to typing.
    EXPECT_EQ(layout.partAt(layout.title.center(), true), NoteLayout::None);
    EXPECT_EQ(layout.partAt(layout.body.center(), true), NoteLayout::None);
    EXPECT_EQ(layout.partAt(layout.toggle.center(), true), NoteLayout::Toggle);
    // Hidden buttons take nothing.
    const NoteLayout idle = layoutAt(note, 1);
    // The point comes from the hovering layout, where the toggle is known to be. On the idle note
    // the same point must not fall through to the title or the body either.
    EXPECT_EQ(idle.partAt(layout.toggle.center(), false), NoteLayout::None);
}

namespace {

// The marks of one note drawn on a transparent picture the note's size.
QImage drawn(const QList<NoteMark> &marks, const QColor &ink)
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The static draw paints straight to the picture, so no kept picture takes part. On 100 x 100
    // pixels a fraction of 0.5 is pixel 50.
    NoteMarksLayer::draw(painter, QRectF(0, 0, 100, 100), marks, ink, 1);
    return image;
}

} // namespace

TEST(NoteMarksTest, InkMarksFollowTheNoteAndOtherKeysDoNot)
{
    // A level line from x 10 to x 90 at y 50. Even at a width of 2.5 it covers all of pixel (50,
    // 50), so the colour read there has no softened edge in it.
    const QList<double> line {0.1, 0.5, 0.9, 0.5};
    const QColor red(200, 0, 0);
    const QColor blue(0, 0, 200);
    struct Case
    {
        QString key;
        bool followsInk;
    };
    for (const Case &c : {Case {QStringLiteral("ink"), true}, Case {QStringLiteral("black"), false},
             Case {QStringLiteral("tint-sky"), false}, Case {QStringLiteral("rose"), false}}) {
        SCOPED_TRACE(c.key.toStdString());
        const NoteMark mark = markOf(line, c.key);
        const QColor onRed = drawn({mark}, red).pixelColor(50, 50);
        const QColor onBlue = drawn({mark}, blue).pixelColor(50, 50);
        // Drawn with two different inks, a mark that follows the ink gives two colours and a mark
        // with its own colour gives one.
        EXPECT_EQ(onRed == onBlue, !c.followsInk);
        // rgb() leaves the alpha out, so this compares the colour alone; the highlighter's alpha
        // is checked below.
        EXPECT_EQ(onRed.rgb(), inkColor(c.key, red).rgb());
    }
    const QColor highlighted
        = drawn({markOf(line, QStringLiteral("black"), 14, true)}, red).pixelColor(50, 50);
    EXPECT_NEAR(highlighted.alphaF(), 0.38, 0.01);
}

// The lists hold 0, 1, 2 and 3 numbers. Three numbers are one whole point and a lone x, still too
// few for a line. The width of 14 would make a stray dot easy to find.
TEST(NoteMarksTest, FewerThanTwoPointsDrawNothing)
{
    for (const QList<double> &points :
        {QList<double> {}, QList<double> {0.5}, QList<double> {0.5, 0.5}, QList<double> {0.5, 0.5, 0.7}}) {
        const QImage image = drawn({markOf(points, QStringLiteral("black"), 14)}, Qt::red);
        bool empty = true;
        for (int y = 0; y < image.height() && empty; ++y)
            for (int x = 0; x < image.width() && empty; ++x)
                empty = qAlpha(image.pixel(x, y)) == 0;
        EXPECT_TRUE(empty) << points.size() << " numbers";
    }
}

TEST(NoteMarksTest, TheKeptPictureLastsWhileSizeZoomAndColoursStay)
{
    QImage target(300, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    NoteMarksLayer layer;
    const QList<NoteMark> marks {markOf({0.1, 0.1, 0.9, 0.9})};
    const QRectF note(10, 10, 200, 150);
    // The first paint has no picture to reuse, so it counts as rendering 1.
    layer.paint(painter, note, marks, Qt::red, 1, 1);
    layer.paint(painter, note.translated(30, 5), marks, Qt::red, 1, 1);
    EXPECT_EQ(layer.renderings(), 1) << "a move keeps the picture";
    layer.paint(painter, note, marks, Qt::blue, 1, 1);
    EXPECT_EQ(layer.renderings(), 2);
    layer.paint(painter, QRectF(10, 10, 220, 150), marks, Qt::blue, 1, 1);
    EXPECT_EQ(layer.renderings(), 3);
    // The note's rectangle is the same as before; the zoom alone makes the kept picture out of
    // date.
    layer.paint(painter, QRectF(10, 10, 220, 150), marks, Qt::blue, 1.5, 1);
    EXPECT_EQ(layer.renderings(), 4);
    QList<NoteMark> more = marks;
    more.append(markOf({0.9, 0.1, 0.1, 0.9}));
    // renderings() counts a mend like a whole drawing. To see how much was drawn, lastRedrawn() is
    // needed.
    layer.paint(painter, QRectF(10, 10, 220, 150), more, Qt::blue, 1.5, 1);
    EXPECT_EQ(layer.renderings(), 5);
}

TEST(NoteMarksTest, AnEraserStepMendsOnlyTheAreaOfTheMarksItChanged)
{
    const QList<NoteMark> before {markOf({0.05, 0.1, 0.3, 0.2, 0.45, 0.15}),
        markOf({0.1, 0.6, 0.4, 0.9}, "rose"), markOf({0.6, 0.1, 0.9, 0.4}, "black", 14, true),
        markOf({0.55, 0.7, 0.95, 0.75})};
    // The eraser cuts the second mark in two and leaves the others where they were.
    QList<NoteMark> after = before;
    // The pieces take the place of the mark they came from, at index 1 and 2. Marks are painted in
    // list order, so pieces put at the end could cover marks that lay over them before.
    after.replace(1, markOf({0.1, 0.6, 0.2, 0.7}, "rose"));
    after.insert(2, markOf({0.3, 0.8, 0.4, 0.9}, "rose"));
    const QRectF note(10, 10, 300, 200);
    // 1.5 makes edges fall between whole pixels, where a mend can most easily differ from a whole
    // drawing.
    for (const double pixelRatio : {1.0, 1.5}) {
        SCOPED_TRACE(pixelRatio);
        const auto shown = [&](NoteMarksLayer &layer, const QList<NoteMark> &marks) {
            return shownMarks(layer, QSizeF(320, 220), note, marks, 1.5, pixelRatio);
        };
        NoteMarksLayer mended;
        // The first paint fills the layer with the old marks, so that the second has something to
        // mend.
        shown(mended, before);
        const QImage afterStep = shown(mended, after);
        const QRegion redrawn = mended.lastRedrawn();
        NoteMarksLayer fresh;
        EXPECT_EQ(afterStep, shown(fresh, after)) << "the mended picture is the whole one";
        EXPECT_EQ(mended.renderings(), 2);
        // Only the pixels along the cut mark, in whole cells of the grid kept over the picture.
        const QRectF cut = NoteMarksLayer::bounds(before[1], QRectF(QPointF(), note.size()), 1.5);
        // bounds() works in points from the note's own corner, while lastRedrawn() is in pixels of
        // the kept picture. The mark's points span x 30 to 120, so about 45 to 180 at ratio 1.5,
        // before its width is added. The 16 pixels allowed around this leave room for whole grid
        // cells.
        const QRect cutPixels = QRectF(cut.topLeft() * pixelRatio, cut.size() * pixelRatio).toAlignedRect();
        EXPECT_TRUE(redrawn.subtracted(cutPixels.adjusted(-16, -16, 16, 16)).isEmpty())
            << "only the cut mark's area is drawn again";
        shown(mended, after);
        EXPECT_EQ(mended.renderings(), 2) << "nothing changed, nothing drawn";
    }
    {
        // A long diagonal mark taken away: only the pixels along it, not its whole bounds.
        QList<double> points;
        // 21 points from 0.05 to 0.05 + 20 * 0.045 = 0.95, so the mark's bounds cover most of the
        // note while its line covers little of it.
        for (int i = 0; i <= 20; ++i)
            points << 0.05 + i * 0.045 << 0.05 + i * 0.045;
        NoteMarksLayer layer;
        QImage target(320, 220, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&target);
        const QList<NoteMark> diagonal {markOf(points), before[0]};
        layer.paint(painter, note, diagonal, Qt::darkBlue, 1, 1);
        layer.paint(painter, note, {before[0]}, Qt::darkBlue, 1, 1);
        qsizetype area = 0;
        // The rectangles of a QRegion do not overlap, so their areas can be added up.
        for (const QRect &rect : layer.lastRedrawn())
            area += qsizetype(rect.width()) * rect.height();
        const QRectF bounds = NoteMarksLayer::bounds(diagonal[0], QRectF(QPointF(), note.size()), 1);
        EXPECT_LT(double(area), bounds.width() * bounds.height() / 3);
    }
    {
        // A long mark cut in its middle: the pieces left keep their points, so only the pixels
        // around the cut are drawn again, not those along the whole mark.
        QList<double> points;
        // 41 points, 82 numbers, in a zigzag from x 0.05 to 0.95.
        for (int i = 0; i <= 40; ++i)
            points << 0.05 + i * 0.0225 << (i % 2 ? 0.3 : 0.35);
        const NoteMark whole = markOf(points);
        // Offsets count numbers, not points, so they must be even to keep x and y paired. mid(0,
        // 38) keeps points 0 to 18 and mid(44) starts at point 22: points 19 to 21 are erased.
        const QList<NoteMark> cut {markOf(points.mid(0, 38)), markOf(points.mid(44))};
        NoteMarksLayer layer;
        QImage target(320, 220, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&target);
        layer.paint(painter, note, {whole}, Qt::darkBlue, 1, 1);
        layer.paint(painter, note, cut, Qt::darkBlue, 1, 1);
        // mid(32, 20) is points 16 to 25, the erased ones with a few neighbours on both sides.
        const QRectF gap
            = NoteMarksLayer::bounds(markOf(points.mid(32, 20)), QRectF(QPointF(), note.size()), 1);
        EXPECT_TRUE(layer.lastRedrawn().subtracted(gap.toAlignedRect().adjusted(-16, -16, 16, 16)).isEmpty());
        // An empty region would pass the check above, so this one makes sure that the cut was
        // drawn at all.
        EXPECT_FALSE(layer.lastRedrawn().isEmpty());
    }
    EXPECT_TRUE(NoteMarksLayer::changedMarks(before, before).isEmpty());
    // Equal marks kept apart in memory, as a file read again holds them, are the same marks.
    QList<NoteMark> copied;
    for (const NoteMark &mark : before) {
        NoteMark copy = mark;
        // Copying a QList shares its memory until one of the two is changed. Building it from the
        // range gives the copy a buffer of its own.
        copy.points = QList<double>(mark.points.cbegin(), mark.points.cend());
        copied.append(copy);
    }
    // If the buffers were shared, the next check could pass by comparing addresses without looking
    // at the points.
    ASSERT_NE(copied[0].points.constData(), before[0].points.constData());
    EXPECT_TRUE(NoteMarksLayer::changedMarks(before, copied).isEmpty());
    // The one mark missing from the new list is the one change reported.
    EXPECT_EQ(NoteMarksLayer::changedMarks(before, copied.mid(1)), before.mid(0, 1));
    // A highlighter stroke drawn twice over itself is darker than once: losing a copy is a change.
    const NoteMark twice = markOf({0.2, 0.8, 0.8, 0.8}, "black", 14, true);
    const NoteMark corner = markOf({0.05, 0.05, 0.1, 0.05});
    const NoteMark cornerCut = markOf({0.05, 0.05, 0.08, 0.05});
    // Both lost and new marks are reported, copies counted one by one. Of two highlighter strokes
    // one is left, so 1 is reported; both corners are lost, so 2; both cut corners are new, so 2.
    const QList<NoteMark> changed
        = NoteMarksLayer::changedMarks({corner, twice, twice, corner}, {cornerCut, twice, cornerCut});
    EXPECT_EQ(changed.count(twice), 1);
    EXPECT_EQ(changed.count(corner), 2);
    EXPECT_EQ(changed.count(cornerCut), 2);
    EXPECT_EQ(NoteMarksLayer::changedMarks(before, {}), before);
}

TEST(NoteMarksTest, PiecesOfOneMarkCutApartAreDrawnAsTwoMarksWhereTheyCross)
{
    // A highlighter loop crossing itself, cut far from the crossing: where its two pieces
    // overlap, two marks are darker than one, though neither piece changed there.
    const QList<double> loop {0.05, 0.5, 0.2, 0.5, 0.35, 0.5, 0.5, 0.5, 0.65, 0.5, 0.8, 0.5, 0.9, 0.35, 0.9,
        0.15, 0.75, 0.08, 0.6, 0.08, 0.45, 0.1, 0.35, 0.2, 0.3, 0.3, 0.28, 0.4, 0.27, 0.6, 0.26, 0.75, 0.25,
        0.9};
    const NoteMark whole = markOf(loop, "black", 14, true);
    // The first piece is points 0 to 6 and the second starts at point 9, so points 7 and 8, at the
    // upper right, are erased.
    const QList<NoteMark> cut {
        markOf(loop.mid(0, 14), "black", 14, true), markOf(loop.mid(18), "black", 14, true)};
    const QRectF note(0, 0, 300, 200);
    for (const double pixelRatio : {1.0, 2.0}) {
        SCOPED_TRACE(pixelRatio);
        const auto shown = [&](NoteMarksLayer &layer, const QList<NoteMark> &marks) {
            return shownMarks(layer, QSizeF(300, 200), note, marks, 1, pixelRatio);
        };
        NoteMarksLayer mended;
        shown(mended, {whole});
        NoteMarksLayer fresh;
        EXPECT_EQ(shown(mended, cut), shown(fresh, cut));
        // The way down from (0.28, 0.4) to (0.27, 0.6) meets the level line y 0.5 at x 0.275. On
        // 300 x 200 points that is (82.5, 100).
        EXPECT_TRUE(mended.lastRedrawn().contains(QPoint(int(82 * pixelRatio), int(100 * pixelRatio))))
            << "the crossing is drawn again";
    }
}

namespace {

// Random walks crossing each other and themselves, pens and highlighters, as a busy note holds.
QList<NoteMark> scribbles(int count, QRandomGenerator &random)
{
    QList<NoteMark> marks;
    for (int m = 0; m < count; ++m) {
        double x = random.bounded(1.0);
        double y = random.bounded(1.0);
        QList<double> points;
        // From 2 to 41 points, so every mark has enough points to be drawn.
        const int length = 2 + int(random.bounded(40));
        for (int p = 0; p < length; ++p) {
            // A step is at most 0.03 of the note each way, and the clamp keeps the walk on the
            // note.
            x = std::clamp(x + random.bounded(0.06) - 0.03, 0.0, 1.0);
            y = std::clamp(y + random.bounded(0.06) - 0.03, 0.0, 1.0);
            points << x << y;
        }
        // Every fifth mark is a highlighter and every third is rose, counted from 0. A call for
        // one mark therefore gives a rose highlighter, and only from the second on come ink pens.
        const bool highlighter = m % 5 == 0;
        marks.append(markOf(points, m % 3 ? QStringLiteral("ink") : QStringLiteral("rose"),
            highlighter ? 14 : 2.5, highlighter ? std::optional(true) : std::nullopt));
    }
    return marks;
}

} // namespace

TEST(NoteMarksTest, MarksAddedOverTheOthersAreDrawnOverThePicture)
{
    // Pen and highlighter strokes added one by one over a busy note, as the pen adds them, and
    // one lost between them: only a mark's own pixels are drawn again when it comes over the rest.
    QRandomGenerator random(5);
    const QRectF note(5, 5, 260, 170);
    for (const double pixelRatio : {1.0, 2.0}) {
        SCOPED_TRACE(pixelRatio);
        QList<NoteMark> marks = scribbles(80, random);
        NoteMarksLayer mended;
        // The list is captured by reference, so each call shows the marks as they are then, for
        // the mended and the fresh layer alike.
        const auto shown = [&](NoteMarksLayer &layer) {
            return shownMarks(layer, QSizeF(280, 190), note, marks, 1.5, pixelRatio);
        };
        shown(mended);
        for (int step = 0; step < 6; ++step) {
            SCOPED_TRACE(step);
            // Step 3 takes a mark from under later ones and adds another in the same paint, which
            // still counts as one rendering.
            if (step == 3)
                marks.removeAt(40);
            const QList<NoteMark> added = scribbles(step == 4 ? 2 : 1, random);
            marks.append(added);
            const QImage afterStep = shown(mended);
            NoteMarksLayer fresh;
            // ASSERT ends the test at the first difference. The next steps mend this same picture
            // and would only repeat it.
            ASSERT_EQ(afterStep, shown(fresh)) << "the mended picture is the whole one";
            // The lost mark's area is drawn again too, and reach holds only the added marks, so
            // the check on the area does not fit this step.
            if (step == 3)
                continue;
            QRegion reach;
            for (const NoteMark &mark : added) {
                const QRectF bounds = NoteMarksLayer::bounds(mark, QRectF(QPointF(), note.size()), 1.5);
                reach += QRectF(bounds.topLeft() * pixelRatio, bounds.size() * pixelRatio)
                             .toAlignedRect()
                             .adjusted(-8, -8, 8, 8);
            }
            EXPECT_TRUE(mended.lastRedrawn().subtracted(reach).isEmpty()) << "only along the new marks";
        }
        // One first drawing and six steps.
        EXPECT_EQ(mended.renderings(), 7);
    }
}

TEST(NoteMarksTest, MendedPicturesMatchWholeOnesStepAfterStep)
{
    // Each step cuts a mark in two (or takes it away) as the eraser does, and sometimes adds one.
    QRandomGenerator random(3);
    const QRectF note(5, 5, 260, 170);
    for (const double pixelRatio : {1.0, 2.0}) {
        SCOPED_TRACE(pixelRatio);
        QList<NoteMark> marks = scribbles(120, random);
        NoteMarksLayer mended;
        const auto shown = [&](NoteMarksLayer &layer) {
            return shownMarks(layer, QSizeF(280, 190), note, marks, 1.5, pixelRatio);
        };
        shown(mended);
        for (int step = 0; step < 12; ++step) {
            SCOPED_TRACE(step);
            const qsizetype at = random.bounded(int(marks.size()));
            const NoteMark whole = marks.takeAt(at);
            const qsizetype numbers = whole.points.size();
            // A mark of fewer than 12 numbers, that is 6 points, is not cut but stays taken away.
            if (numbers >= 12) {
                NoteMark head = whole;
                NoteMark tail = whole;
                head.points = whole.points.mid(0, numbers / 2 - 2);
                tail.points = whole.points.mid(numbers / 2 + 2);
                // Both are inserted at the same index, the tail first, so the head ends up before
                // it and the two take the place of the whole mark in the painting order.
                marks.insert(at, tail);
                marks.insert(at, head);
            }
            if (step % 4 == 3)
                marks.append(scribbles(1, random));
            const QImage afterStep = shown(mended);
            NoteMarksLayer fresh;
            ASSERT_EQ(afterStep, shown(fresh)) << "the mended picture is the whole one";
        }
        // One first drawing and twelve steps, as each step takes at least one mark away.
        EXPECT_EQ(mended.renderings(), 13);
    }
}
