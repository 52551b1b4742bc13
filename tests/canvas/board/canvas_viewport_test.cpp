/*
 * Drives a CanvasViewport through its public calls and checks view, focus mode, presentation,
 * picture zoom and timed state. The fixture ties the viewport to a real CanvasStore in a temporary
 * folder and to a fake platform, so time passes only when a test advances it and delays can be
 * bracketed to hundredths of a second. Animations the viewport announces by signal are collected
 * in a list, which lets a test tell an animated move from a silent one. Several tests end by
 * checking that board.json does not exist, because moving the view or focusing transiently must
 * not save. Expected pans follow one formula: pan = screen point - zoom * board point.
 */
#include "canvas/board/canvas_viewport.h"

#include "canvas/model/canvas_item.h"
#include "canvas/model/canvas_meta.h"
#include "canvas/model/canvas_store.h"
#include "canvas/model/canvas_store_support.h"
#include "platform/fake/fake_platform.h"
#include "platform/reduce_motion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using CanvasTest::picture;

namespace {

// Gives each item a new id, so items with equal rectangles stay distinct in selections and order
// checks. The kind keeps its default unless ofKind sets it.
CanvasItem itemAt(double x, double y, double width, double height)
{
    CanvasItem item;
    item.id = QUuid::createUuid();
    item.x = x;
    item.y = y;
    item.width = width;
    item.height = height;
    return item;
}

CanvasItem ofKind(const QString &kind, double x, double y, double width, double height)
{
    CanvasItem item = itemAt(x, y, width, height);
    item.kind = kind;
    return item;
}

// The fixed 240 x 180 size enters the expected numbers: a note at (100, 100) has its centre at
// (220, 190).
CanvasItem note(double x, double y)
{
    CanvasItem item = itemAt(x, y, 240, 180);
    item.text = QString();
    item.color = QStringLiteral("sky");
    return item;
}

// Holds everything one test needs, rebuilt for each test, so hint counts, saved files and recorded
// animations do not carry over from one to the next.
class CanvasViewportTest : public ::testing::Test
{
protected:
    CanvasViewportTest()
    {
        viewport.setStore(store.get());
        // An 800 x 600 board puts the centre at (400, 300), the point most expected pans in these
        // tests start from.
        viewport.setSize(QSizeF(800, 600));
        // Connected after the store and size are set, so the list holds only what the test itself
        // sets off.
        QObject::connect(&viewport, &CanvasViewport::animating,
            [this](const ViewportAnimation &a) { animations.append(a); });
    }

    // The toolbar reports the pointer every 0.05 s while focus mode is on.
    void rest(const PeekReport &at, double seconds)
    {
        // Reports first and then advances, so the clock has moved on by the full time when this
        // returns. The 1e-9 margin keeps the rounding of repeated 0.05 steps from adding a report:
        // 0.1 s gives exactly two, at 0 and 0.05.
        for (double t = 0; t < seconds - 1e-9; t += 0.05) {
            viewport.peek(at.fromTop, at.outside, at.fromRight);
            fake.advance(0.05);
        }
    }
    // Fields are the distance from the top, whether the pointer is outside, and the distance from
    // the right edge. A rest here brings the controls up.
    static constexpr PeekReport corner {30, false, 40};
    // Too far from the right edge to bring the controls up, but near enough to keep them once they
    // show.
    static constexpr PeekReport band {20, false, 100};
    static constexpr PeekReport outside {0, true, -20};

    QString boardFile() const { return QDir(folder.path()).filePath(QStringLiteral("board.json")); }
    // A missing key counts as zero, so a test can tell that nothing was counted without the key
    // having been written.
    qint64 hintCount() const { return fake.defaults->intValue(QStringLiteral("focusHintCount")).value_or(0); }
    void setItems(const QList<CanvasItem> &items) { store->setItems(items); }
    void expectView(double zoom, QSizeF pan) const
    {
        EXPECT_NEAR(viewport.zoom(), zoom, 1e-9);
        EXPECT_NEAR(viewport.pan().width(), pan.width(), 1e-9);
        EXPECT_NEAR(viewport.pan().height(), pan.height(), 1e-9);
    }

    // Declared before the store and viewport, so it is built first and destroyed last, and the
    // clock and defaults outlive both of them.
    FakePlatform fake;
    QTemporaryDir folder;
    // The viewport gets only the raw pointer. It is declared after the store and so destroyed
    // before it, which keeps that pointer valid for its whole life.
    std::unique_ptr<CanvasStore> store = std::make_unique<CanvasStore>(folder.path());
    CanvasViewport viewport;
    QList<ViewportAnimation> animations;
};

// Builds the expected record of an animated view change. Tests compare whole records, so a
// different curve or duration fails as well as a wrong subject.
const ViewportAnimation viewMove(double duration)
{
    return {ViewportAnimation::Subject::View, ViewportAnimation::Curve::EaseInOut, duration};
}

} // namespace

TEST_F(CanvasViewportTest, StartsWithTheDocumentedState)
{
    CanvasViewport fresh;
    EXPECT_EQ(fresh.size(), QSizeF(760, 520));
    EXPECT_EQ(fresh.view(), ViewState());
    EXPECT_EQ(fresh.penColor(), "red");
    EXPECT_EQ(fresh.highlighterColor(), "orange");
    EXPECT_EQ(fresh.thickness(), 1);
    EXPECT_TRUE(fresh.imagePillVisible());
    EXPECT_FALSE(fresh.drawTool());
    EXPECT_EQ(fresh.store(), nullptr);
    EXPECT_EQ(fresh.visibleRect(), QRectF(0, 0, 760, 520));
}

TEST_F(CanvasViewportTest, ZoomCommandsKeepTheAnchorAndSnapAboutTheCentre)
{
    // The first argument is a target level, not a factor, and is limited to 0.2 to 5. Asking for 8
    // gives 5, and board point (100, 100) stays under the anchor with a pan of 100 - 500 = -400 on
    // both axes.
    viewport.zoom(8, QPointF(100, 100));
    expectView(5.0, QSizeF(100 - 5 * 100, 100 - 5 * 100));
    viewport.zoom(0.05, QPointF(100, 100));
    EXPECT_DOUBLE_EQ(viewport.zoom(), 0.2);

    viewport.resetZoom();
    // Anchoring at the origin leaves the pan at zero, so the pan checked after the snap comes from
    // the snap alone. Board x under the centre is 400 / 1.03, about 388.35, which gives a pan of
    // about 11.65 at zoom 1.
    viewport.zoom(1.03, QPointF(0, 0));
    viewport.snapZoom();
    // Snapping zooms about the board centre (400, 300), not about the earlier anchor.
    expectView(1.0, QSizeF(400 - 400 / 1.03, 300 - 300 / 1.03));

    // Both levels lie just outside the snapping range, while 1.03 above lies inside it. Neither
    // zoom nor pan may change here.
    for (double kept : {1.04, 0.96}) {
        viewport.resetZoom();
        viewport.zoom(kept, QPointF(0, 0));
        viewport.snapZoom();
        EXPECT_DOUBLE_EQ(viewport.zoom(), kept);
        EXPECT_EQ(viewport.pan(), QSizeF(0, 0));
    }
    EXPECT_TRUE(animations.isEmpty());
    EXPECT_FALSE(QFile::exists(boardFile()));
}

TEST_F(CanvasViewportTest, ApplyCleansLoadedSettingsAndRestoresFocusTransiently)
{
    CanvasMeta meta;
    // A zoom that is not a number falls back to 1 without costing the valid pan of 120.
    meta.zoom = std::numeric_limits<double>::quiet_NaN();
    meta.panX = 120;
    viewport.apply(meta);
    expectView(1.0, QSizeF(120, 0));

    meta = {};
    meta.zoom = 2.5;
    // One pan value out of range discards the pair: the harmless panY of 4 becomes 0 too, while
    // the zoom of 2.5 is kept.
    meta.panX = 10'000'000;
    meta.panY = 4;
    meta.focus = true;
    viewport.apply(meta);
    expectView(2.5, QSizeF(0, 0));
    EXPECT_TRUE(viewport.focus());
    // Opening a board saved in focus mode shows the hint without counting it or saving.
    fake.advance(0.51);
    EXPECT_TRUE(viewport.showingFocusHint());
    EXPECT_EQ(hintCount(), 0);

    // Applying a document without focus ends the mode and takes down the hint already showing. The
    // store's own meta stays unset throughout, since apply works from the value it is handed.
    viewport.apply(CanvasMeta {});
    EXPECT_FALSE(viewport.focus());
    EXPECT_FALSE(viewport.showingFocusHint());
    EXPECT_FALSE(QFile::exists(boardFile()));
    EXPECT_FALSE(store->meta.focus);
}

TEST_F(CanvasViewportTest, RevealMovesOnlyForRectsOutsideTheInsetBoard)
{
    // Neither a missing rectangle nor one already well inside the board may move the view or
    // announce an animation.
    viewport.reveal(std::nullopt);
    viewport.reveal(QRectF(100, 100, 200, 100));
    expectView(1.0, QSizeF(0, 0));
    EXPECT_TRUE(animations.isEmpty());

    // The rectangle runs from x = 700 to 900, past the right edge at 800. Its centre (800, 150) is
    // brought to (400, 300), a pan of (-400, 150).
    viewport.reveal(QRectF(700, 100, 200, 100));
    expectView(1.0, QSizeF(400 - 800, 300 - 150));
    EXPECT_EQ(animations, QList<ViewportAnimation> {viewMove(0.25)});

    // With Reduce Motion on, the view still goes to its target but announces nothing, so the count
    // stays at the one earlier animation. The centre (-495, 5) gives a pan of (895, 295).
    fake.defaults->setBool(ReduceMotion::key, true);
    viewport.reveal(QRectF(-500, 0, 10, 10));
    expectView(1.0, QSizeF(400 + 495, 300 - 5));
    EXPECT_EQ(animations.size(), 1);
    EXPECT_FALSE(QFile::exists(boardFile()));
}

TEST_F(CanvasViewportTest, FitToContentIgnoresArrowsAndNeverEnlarges)
{
    // An empty board and one holding only an arrow both leave the view alone. The single animation
    // expected further down also shows that these two calls announced none.
    viewport.fitToContent();
    setItems({ofKind(QStringLiteral("arrow"), 0, 0, 5000, 5000)});
    viewport.fitToContent();
    expectView(1.0, QSizeF(0, 0));

    // The huge arrow would force a small zoom and another centre if it counted. Only the note
    // does: its centre (220, 190) goes to (400, 300), a pan of (180, 110), and the zoom stays at 1
    // despite the room left.
    setItems({ofKind(QStringLiteral("arrow"), -5000, -5000, 9000, 9000), note(100, 100)});
    viewport.fitToContent();
    expectView(1.0, QSizeF(400 - 220, 240 + 60 - 190));
    EXPECT_EQ(animations, QList<ViewportAnimation> {viewMove(0.3)});

    viewport.resetZoom();
    viewport.setStore(nullptr);
    viewport.fitToContent();
    expectView(1.0, QSizeF(0, 0));
    EXPECT_FALSE(QFile::exists(boardFile()));
}

TEST_F(CanvasViewportTest, NoticeStaysTwoAndAHalfSecondsAfterTheLatestCall)
{
    viewport.showNotice(QStringLiteral("first"));
    fake.advance(2.0);
    // Replacing the text restarts the wait. The first notice would have ended at 2.5 s, but the
    // second is still there at 4.45 s and gone by 4.55 s.
    viewport.showNotice(QStringLiteral("second"));
    EXPECT_EQ(viewport.notice(), "second");
    fake.advance(2.45);
    EXPECT_EQ(viewport.notice(), "second");
    fake.defaults->setBool(ReduceMotion::key, true);
    fake.advance(0.1);
    EXPECT_FALSE(viewport.notice());
    // The fade needs no motion, so it stays under Reduce Motion.
    ASSERT_EQ(animations.size(), 1);
    EXPECT_EQ(animations[0].subject, ViewportAnimation::Subject::Notice);
}

TEST_F(CanvasViewportTest, ANoticeDuringAnExportWaitsForItsEndThenHasItsTime)
{
    viewport.setExporting(true);
    viewport.showNotice(QStringLiteral("raised while exporting"));
    // Far longer than a notice normally lasts. The full 2.5 s begin only when the export ends, so
    // it survives 2.45 s more and is gone at 2.55 s.
    fake.advance(10);
    EXPECT_EQ(viewport.notice(), "raised while exporting");
    viewport.setExporting(false);
    fake.advance(2.45);
    EXPECT_EQ(viewport.notice(), "raised while exporting");
    fake.advance(0.1);
    EXPECT_FALSE(viewport.notice());
}

TEST_F(CanvasViewportTest, PickingUpAToolEndsSelectionEditingCroppingAndLinkEntry)
{
    const CanvasItem text = note(0, 0);
    setItems({text});
    store->setSelectedIDs({text.id});
    store->setEditingID(text.id);
    store->setCroppingID(text.id);
    viewport.setAddingLink(true);

    // Going from no tool to a tool is what clears the other working state, in the store as well as
    // in the viewport.
    viewport.setDrawTool(CanvasViewport::DrawTool::Pen);
    EXPECT_TRUE(store->selectedIDs().isEmpty());
    EXPECT_FALSE(store->editingID());
    EXPECT_FALSE(store->croppingID());
    EXPECT_FALSE(viewport.addingLink());

    // Switching tools, or putting the tool away, leaves a new selection and link entry alone.
    for (const auto tool :
        {std::optional(CanvasViewport::DrawTool::Eraser), std::optional<CanvasViewport::DrawTool>()}) {
        store->setSelectedIDs({text.id});
        store->setEditingID(text.id);
        viewport.setAddingLink(true);
        viewport.setDrawTool(tool);
        EXPECT_EQ(store->selectedIDs(), QSet<QUuid> {text.id});
        EXPECT_EQ(store->editingID(), text.id);
        EXPECT_TRUE(viewport.addingLink());
    }

    // Without a store the tool still closes link entry.
    viewport.setStore(nullptr);
    // The loop above ended with the tool put away, so this counts as picking one up again and not
    // as switching.
    viewport.setDrawTool(CanvasViewport::DrawTool::Highlighter);
    EXPECT_FALSE(viewport.addingLink());
}

TEST(CanvasViewportStatic, StrokeWidthByToolAndThickness)
{
    using Tool = CanvasViewport::DrawTool;
    // With no tool the width is the pen's: 3.5 at thickness 1 in both rows.
    const struct
    {
        std::optional<Tool> tool;
        int thickness;
        double width;
    } cases[] = {
        {Tool::Highlighter, 0, 10},
        {Tool::Highlighter, 1, 16},
        {Tool::Highlighter, 2, 26},
        {Tool::Pen, 0, 2},
        {Tool::Pen, 1, 3.5},
        {Tool::Eraser, 2, 7},
        {std::nullopt, 1, 3.5},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(CanvasViewport::strokeWidth(c.tool, c.thickness), c.width);

    CanvasViewport viewport;
    // Thickness is an index from which widths are chosen, so a value beyond the largest is brought
    // down to 2 and not stored as given.
    viewport.setThickness(7);
    EXPECT_EQ(viewport.thickness(), 2);
}

TEST(CanvasViewportStatic, TypingASearchDropsTheCategoryAndRehomesTheHighlight)
{
    CanvasViewport viewport;
    viewport.setTemplateSection(QStringLiteral("Plan"));
    // A highlight at 5 could point past a shorter list of results, so changing the query puts it
    // back to 0.
    viewport.setTemplateFocus(5);
    viewport.setTemplateQuery(QStringLiteral("m"));
    EXPECT_FALSE(viewport.templateSection());
    EXPECT_EQ(viewport.templateFocus(), 0);

    viewport.setTemplateSection(QStringLiteral("Team"));
    viewport.setTemplateFocus(3);
    // Clearing the query keeps the chosen section, unlike typing, but still moves the highlight
    // from 3 to 0.
    viewport.setTemplateQuery(QString());
    EXPECT_EQ(viewport.templateSection(), "Team");
    EXPECT_EQ(viewport.templateFocus(), 0);

    // Spaces count as typing but do not search.
    viewport.setTemplateQuery(QStringLiteral("  "));
    EXPECT_FALSE(viewport.templateSection());
}

TEST_F(CanvasViewportTest, SlidesAreFramesInReadingOrderOrAllContentWithoutFrames)
{
    EXPECT_TRUE(viewport.slideRects().isEmpty());
    setItems({ofKind(QStringLiteral("arrow"), 0, 0, 10, 10)});
    EXPECT_TRUE(viewport.slideRects().isEmpty());

    // Without frames there is one slide around the remaining content. The note starts it at (0, 0)
    // and the picture's far corner ends it at (700, 500); the arrow at (-900, -900) does not
    // stretch it.
    setItems({note(0, 0), picture(500, 400), ofKind(QStringLiteral("arrow"), -900, -900, 10, 10)});
    EXPECT_EQ(viewport.slideRects(), QList<QRectF> {QRectF(0, 0, 700, 500)});

    const QString frame = QStringLiteral("frame");
    // Frames are listed out of order on purpose, with tops at 100, 60 and 0. They come back by
    // position, and the note no longer counts once there are frames.
    setItems({ofKind(frame, 0, 100, 400, 300), note(0, 0), ofKind(frame, 500, 60, 400, 300),
        ofKind(frame, 0, 0, 400, 300)});
    EXPECT_EQ(viewport.slideRects(),
        (QList<QRectF> {QRectF(0, 0, 400, 300), QRectF(500, 60, 400, 300), QRectF(0, 100, 400, 300)}));

    viewport.setStore(nullptr);
    EXPECT_TRUE(viewport.slideRects().isEmpty());
}

TEST_F(CanvasViewportTest, PresentingRunsInTransientFocusAndRestoresTheViewAfter)
{
    const CanvasItem first = ofKind(QStringLiteral("frame"), 0, 0, 400, 300);
    const CanvasItem second = ofKind(QStringLiteral("frame"), 1000, 0, 400, 300);
    // Stored in reverse, so index 0 showing the frame at x = 0 proves that position and not list
    // order decides.
    setItems({second, first});
    store->setSelectedIDs({first.id});
    viewport.zoom(1.5, QPointF(10, 20));
    const ViewState before = viewport.view();

    // Starts on the first slide: frame centre (200, 150) lands on (400, 300) at zoom 1.8, a pan of
    // (40, 30). Focus mode comes on transiently and the selection is cleared.
    viewport.startPresenting();
    EXPECT_TRUE(viewport.presenting());
    EXPECT_TRUE(viewport.focus());
    EXPECT_EQ(viewport.presentCount(), 2);
    EXPECT_EQ(viewport.presentIndex(), 0);
    EXPECT_TRUE(store->selectedIDs().isEmpty());
    expectView(1.8, QSizeF(400 - 200 * 1.8, 300 - 150 * 1.8));
    EXPECT_EQ(animations.last(), viewMove(0.35));
    // No hint during a presentation, and nothing saved or counted.
    fake.advance(1);
    EXPECT_FALSE(viewport.showingFocusHint());
    EXPECT_EQ(hintCount(), 0);

    // Steps stop at both ends instead of wrapping: -1 from the first slide stays at 0, and two
    // steps forward over two slides end at 1.
    viewport.stepPresentation(-1);
    EXPECT_EQ(viewport.presentIndex(), 0);
    viewport.stepPresentation(1);
    viewport.stepPresentation(1);
    EXPECT_EQ(viewport.presentIndex(), 1);
    expectView(1.8, QSizeF(400 - 1200 * 1.8, 300 - 150 * 1.8));

    // The frame shown is deleted: the next step clamps to the new count.
    setItems({first});
    // The slides are counted again on each step, so index 1 becomes 0 when only one frame is left.
    viewport.stepPresentation(1);
    EXPECT_EQ(viewport.presentCount(), 1);
    EXPECT_EQ(viewport.presentIndex(), 0);

    viewport.stopPresenting();
    EXPECT_FALSE(viewport.presenting());
    EXPECT_FALSE(viewport.focus());
    EXPECT_EQ(viewport.view(), before);
    EXPECT_EQ(animations.last(), viewMove(0.3));
    EXPECT_FALSE(viewport.beforePresent());
    EXPECT_FALSE(QFile::exists(boardFile()));

    // After the presentation has ended a step must not move the restored view.
    viewport.stepPresentation(1);
    EXPECT_EQ(viewport.view(), before);
}

TEST_F(CanvasViewportTest, PresentingFromFocusModeLeavesItOnAndEmptyCanvasesDoNotStart)
{
    viewport.startPresenting();
    EXPECT_FALSE(viewport.presenting());
    EXPECT_FALSE(viewport.beforePresent());

    setItems({note(0, 0)});
    // The second argument tells a transient change from one made by the user. False means this
    // entry is saved, so ending the presentation must leave both the mode and the stored value on.
    viewport.setFocus(true, false);
    viewport.startPresenting();
    viewport.stopPresenting();
    EXPECT_TRUE(viewport.focus());
    EXPECT_EQ(store->meta.focus, true);
}

TEST_F(CanvasViewportTest, PicturesAreReadInRowsAndLinkCardsAreNoPictures)
{
    const CanvasItem a = picture(0, 0), b = picture(300, 100), c = picture(100, 130);
    // The card has an image name and sits above every picture, so it would come first if an image
    // name alone made an item a picture.
    CanvasItem link = ofKind(QStringLiteral("link"), 0, -50, 300, 96);
    link.imageName = QStringLiteral("preview.png");
    setItems({c, link, b, note(0, -100), a});
    QList<QUuid> ids;
    for (const CanvasItem &item : viewport.pictureOrder())
        ids.append(item.id);
    EXPECT_EQ(ids, (QList<QUuid> {a.id, b.id, c.id}));
}

TEST_F(CanvasViewportTest, PictureZoomStepsAndLeavesWithOrWithoutRestoring)
{
    const CanvasItem a = picture(0, 0, 2000, 1000), b = picture(3000, 0, 10, 10);
    setItems({a, b, note(0, 2000)});
    store->setEditingID(a.id);
    viewport.zoom(1.2, QPointF(50, 50));
    const ViewState before = viewport.view();

    // An id that matches no item leaves picture zoom off.
    viewport.zoomToImage(QUuid::createUuid());
    EXPECT_FALSE(viewport.zoomedImage());

    // Selects the picture and ends editing. At 0.344 its 2000 units span 688 on screen, and its
    // centre (1000, 500) lands at (400, 298), a pan of (56, 126).
    viewport.zoomToImage(a.id);
    EXPECT_EQ(viewport.zoomedImage(), a.id);
    EXPECT_EQ(store->selectedIDs(), QSet<QUuid> {a.id});
    EXPECT_FALSE(store->editingID());
    expectView(0.344, QSizeF(400 - 1000 * 0.344, 246 + 52 - 500 * 0.344));
    EXPECT_EQ(animations.last(), viewMove(0.3));

    // The 10 x 10 picture would need far more than the permitted zoom to fill the board, so it
    // stops at the upper limit of 5.
    viewport.stepImageZoom(1);
    EXPECT_EQ(viewport.zoomedImage(), b.id);
    EXPECT_DOUBLE_EQ(viewport.zoom(), 5.0);
    const ViewState onB = viewport.view();
    // Past the last picture the view stays.
    viewport.stepImageZoom(1);
    EXPECT_EQ(viewport.view(), onB);

    // Returns to the view held before the first picture was opened, not to the previous picture's.
    // The selection stays on the last picture shown.
    viewport.leaveImageZoom();
    EXPECT_FALSE(viewport.zoomedImage());
    EXPECT_EQ(viewport.view(), before);
    EXPECT_EQ(store->selectedIDs(), QSet<QUuid> {b.id});

    viewport.zoomToImage(a.id);
    viewport.stepImageZoom(1);
    // Dropping forgets the remembered view and stays where the last step led, whereas leaving goes
    // back to it.
    viewport.dropImageZoom();
    EXPECT_FALSE(viewport.zoomedImage());
    EXPECT_FALSE(viewport.beforeImageZoom());
    EXPECT_EQ(viewport.view(), onB);
    EXPECT_FALSE(QFile::exists(boardFile()));
}

TEST_F(CanvasViewportTest, PictureZoomInFocusModeUsesTheWholeHeight)
{
    const CanvasItem a = picture(0, 0, 2000, 1000);
    setItems({a});
    viewport.setFocus(true, true);
    viewport.zoomToImage(a.id);
    // The picture is larger and centred higher than outside focus mode: 0.376 makes it 752 wide,
    // and its centre goes to (400, 272), a pan of (24, 84).
    expectView(0.376, QSizeF(400 - 1000 * 0.376, 272 - 500 * 0.376));
}

TEST_F(CanvasViewportTest, PicturePillFadesOnlyInFocusModeAfterTheLastTouch)
{
    const CanvasItem a = picture(0, 0), b = picture(300, 0);
    setItems({a, b});
    viewport.zoomToImage(a.id);
    // Outside focus mode no amount of waiting hides the pill.
    fake.advance(10);
    EXPECT_TRUE(viewport.imagePillVisible());

    viewport.setFocus(true, true);
    viewport.stepImageZoom(1);
    fake.advance(2.1);
    EXPECT_TRUE(viewport.imagePillVisible());
    viewport.stepImageZoom(1); // at the end: shows the pill again and restarts its time
    fake.advance(2.15);
    EXPECT_TRUE(viewport.imagePillVisible());
    fake.advance(0.1);
    EXPECT_FALSE(viewport.imagePillVisible());
    EXPECT_EQ(animations.last().subject, ViewportAnimation::Subject::ImagePill);

    viewport.showImagePill(); // hover
    EXPECT_TRUE(viewport.imagePillVisible());
    fake.advance(2.21);
    EXPECT_FALSE(viewport.imagePillVisible());
}

TEST_F(CanvasViewportTest, UserFocusChangesShowTheHintThreeTimesInAll)
{
    // The count rises on entry, before the hint appears, and stops at 3. The advances place the
    // hint between 0.5 and 4 s after entry: absent at 0.49, there at 0.51 and 3.98, gone at 4.02.
    for (int change = 1; change <= 4; ++change) {
        SCOPED_TRACE(change);
        viewport.setFocus(true, false);
        EXPECT_EQ(hintCount(), std::min(change, 3));
        fake.advance(0.49);
        EXPECT_FALSE(viewport.showingFocusHint());
        fake.advance(0.02);
        EXPECT_EQ(viewport.showingFocusHint(), change <= 3);
        fake.advance(3.47);
        EXPECT_EQ(viewport.showingFocusHint(), change <= 3);
        fake.advance(0.04);
        EXPECT_FALSE(viewport.showingFocusHint());
        // Focus must go off again, or the next round would not be a change of mode.
        viewport.setFocus(false, false);
    }
    // Transient entries show it without counting, even past the limit.
    viewport.setFocus(true, true);
    fake.advance(0.51);
    EXPECT_TRUE(viewport.showingFocusHint());
    EXPECT_EQ(hintCount(), 3);
}

TEST_F(CanvasViewportTest, LeavingFocusModeHidesTheHintAtOnce)
{
    viewport.setFocus(true, false);
    fake.advance(1);
    EXPECT_TRUE(viewport.showingFocusHint());
    viewport.setFocus(false, false);
    EXPECT_FALSE(viewport.showingFocusHint());
    // Leaves before the half second is up, so the pending hint has to be cancelled. This is only
    // the second counted entry, so the limit of three cannot be what keeps it away.
    viewport.setFocus(true, false);
    viewport.setFocus(false, false);
    fake.advance(5);
    EXPECT_FALSE(viewport.showingFocusHint());
}

TEST_F(CanvasViewportTest, EnteringFocusModeClearsTheWorkingStateLeavingOnlyTheShareDropdown)
{
    const CanvasItem text = note(0, 0);
    setItems({text});
    const auto busy = [&] {
        // The tool has to come first: picking one up clears the selection, editing and link entry
        // that the next lines set.
        viewport.setDrawTool(CanvasViewport::DrawTool::Pen);
        store->setSelectedIDs({text.id});
        store->setEditingID(text.id);
        viewport.setAddingLink(true);
        viewport.setShowingShare(true);
    };
    busy();
    viewport.setFocus(true, false);
    EXPECT_TRUE(store->selectedIDs().isEmpty());
    EXPECT_FALSE(store->editingID());
    EXPECT_FALSE(viewport.drawTool());
    EXPECT_FALSE(viewport.addingLink());
    EXPECT_FALSE(viewport.showingShare());
    EXPECT_EQ(store->meta.focus, true);
    EXPECT_TRUE(QFile::exists(boardFile()));

    // Set up again while focus mode is on, to show that leaving it keeps the work in progress and
    // closes only the share dropdown.
    busy();
    viewport.setFocus(false, false);
    EXPECT_EQ(store->selectedIDs(), QSet<QUuid> {text.id});
    EXPECT_EQ(store->editingID(), text.id);
    EXPECT_TRUE(viewport.drawTool());
    EXPECT_TRUE(viewport.addingLink());
    EXPECT_FALSE(viewport.showingShare());
    // Off is saved by leaving the key out.
    EXPECT_FALSE(store->meta.focus);
    // A second store reading the same folder shows what reached the disk, not just what the first
    // store holds in memory.
    EXPECT_FALSE(CanvasStore(folder.path()).meta.focus);

    // Transient changes never touch the saved value.
    viewport.setFocus(true, false);
    viewport.setFocus(false, true);
    EXPECT_EQ(CanvasStore(folder.path()).meta.focus, true);

    // Without a store only the flags change.
    viewport.setStore(nullptr);
    viewport.setFocus(true, false);
    EXPECT_TRUE(viewport.focus());
}

TEST_F(CanvasViewportTest, PeekingShowsInTheCornerHoldsInTheBandAndHidesAway)
{
    rest(corner, 0.5);
    EXPECT_FALSE(viewport.peeking()) << "only in focus mode";

    viewport.setFocus(true, true);
    // The wait runs on across both calls. Repeated reports from the corner must not restart it, or
    // a pointer reported every 0.05 s would never bring the controls up.
    rest(corner, 0.1);
    EXPECT_FALSE(viewport.peeking());
    rest(corner, 0.1);
    EXPECT_TRUE(viewport.peeking());

    rest(band, 1);
    EXPECT_TRUE(viewport.peeking());

    // Beyond the band the controls hide after a longer wait: still there at 0.35 s, gone by 0.45
    // s.
    rest({200, false, 40}, 0.35);
    EXPECT_TRUE(viewport.peeking());
    rest({200, false, 40}, 0.1);
    EXPECT_FALSE(viewport.peeking());
}

TEST_F(CanvasViewportTest, PeekingNeedsButtonsUpAndALongEnoughRest)
{
    viewport.setFocus(true, true);
    fake.fakePointer.buttons = Qt::LeftButton;
    rest(corner, 1);
    EXPECT_FALSE(viewport.peeking());

    fake.fakePointer.buttons = Qt::NoButton;
    rest(corner, 0.1);
    rest(band, 1); // into the band before the wait is over
    EXPECT_FALSE(viewport.peeking());

    rest(corner, 0.1);
    // Switching the mode off and on leaves it as it was, but the show begun by the corner rest
    // must not fire afterwards. No new report follows, so only that old job could bring the
    // controls up.
    viewport.setFocus(false, true);
    viewport.setFocus(true, true);
    fake.advance(1);
    EXPECT_FALSE(viewport.peeking()) << "a focus change cancels the pending show";
}

TEST_F(CanvasViewportTest, PointerOutsideEndsPeekingUnlessTheShareDropdownIsOpen)
{
    viewport.setFocus(true, true);
    rest(corner, 0.2);
    viewport.setShowingShare(true);
    rest(outside, 1);
    EXPECT_TRUE(viewport.peeking());

    // The wait counts from the closing, not from when the pointer left: the second spent outside
    // with the dropdown open does not shorten it.
    viewport.setShowingShare(false);
    rest(outside, 0.35);
    EXPECT_TRUE(viewport.peeking());
    rest(outside, 0.1);
    EXPECT_FALSE(viewport.peeking());
}

TEST_F(CanvasViewportTest, AHideThatCameDueWhileTheDropdownWasOpenResumesWhenItCloses)
{
    viewport.setFocus(true, true);
    rest(corner, 0.2);
    // One report is enough to start the wait. The dropdown then opens before it ends, so the hide
    // comes due at a moment when it may not happen.
    viewport.peek(outside.fromTop, outside.outside, outside.fromRight); // hide pending
    viewport.setShowingShare(true);
    rest(outside, 1); // the hide comes due and is held back
    EXPECT_TRUE(viewport.peeking());

    // The dropdown closes with the pointer still away; the controls go without a further report.
    viewport.setShowingShare(false);
    fake.advance(0.35);
    EXPECT_TRUE(viewport.peeking());
    fake.advance(0.1);
    EXPECT_FALSE(viewport.peeking());

    // Closed with the pointer back in the corner, the controls stay.
    rest(corner, 0.2);
    viewport.peek(outside.fromTop, outside.outside, outside.fromRight);
    viewport.setShowingShare(true);
    rest(outside, 1);
    // A single corner report withdraws the hide that was held back, so closing the dropdown finds
    // nothing to resume.
    rest(corner, 0.05);
    viewport.setShowingShare(false);
    fake.advance(2);
    EXPECT_TRUE(viewport.peeking());
}

TEST_F(CanvasViewportTest, PeekAtMeasuresThePointerAgainstTheWindowFrame)
{
    viewport.setFocus(true, true);
    const QRectF frame(100, 50, 800, 600);
    // The frame's top is 50 and its right edge 900, so this point is 30 from the top and 40 from
    // the right, the same as the corner report. The later point at x = 1200 lies outside.
    fake.fakePointer.at = QPointF(860, 80);
    viewport.peekAt(frame);
    fake.advance(0.16);
    EXPECT_TRUE(viewport.peeking());
    fake.fakePointer.at = QPointF(1200, 80);
    viewport.peekAt(frame);
    fake.advance(0.41);
    EXPECT_FALSE(viewport.peeking());
}

TEST_F(CanvasViewportTest, JobsOutlivingTheirViewportDoNothing)
{
    auto doomed = std::make_unique<CanvasViewport>();
    int changes = 0;
    QObject::connect(doomed.get(), &CanvasViewport::changed, [&changes] { ++changes; });
    // This and the next two calls leave a notice expiry, a focus hint and a peek waiting on the
    // clock when the viewport is destroyed.
    doomed->showNotice(QStringLiteral("bye"));
    doomed->setFocus(true, true);
    doomed->peek(30, false, 40);
    const int before = changes;
    doomed.reset();
    // Runs past all of those delays. A job that still reached the destroyed viewport could crash
    // or raise the change count.
    fake.advance(10);
    EXPECT_EQ(changes, before);
}
