#include "board_test_support.h"

#include "platform/clock.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>

using namespace BoardTest;
using CanvasTest::arrow;
using CanvasTest::frame;
using CanvasTest::note;

namespace {

CanvasItem pictureIn(const QString &folder, double x, double y)
{
    CanvasItem item = CanvasTest::picture(x, y, 180, 120);
    QImage image(360, 240, QImage::Format_RGB32);
    image.fill(QColor(70, 130, 180));
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 12));
    painter.drawLine(QPointF(20, 220), QPointF(340, 20));
    painter.end();
    image.save(QDir(folder).filePath(*item.imageName), "PNG");
    return item;
}

CanvasItem textBox(double x, double y)
{
    CanvasItem item = note(x, y, 160, 44);
    item.color.reset();
    item.fill = QStringLiteral("clear");
    item.text = QStringLiteral("Text box");
    return item;
}

// Moves on at every read by more than a frame's budget for renderings: each frame makes one
// rendering and leaves the rest for the frames after.
class SteppingClock : public Clock
{
public:
    Timestamp now() const override { return Timestamp {800000000.0 + m_elapsed}; }
    double monotonic() const override { return m_elapsed += 1; }

private:
    mutable double m_elapsed = 0;
};

// Every frame of a pan beside the frame a board made afresh at the same view draws: the kept
// board moved by whole pixels, with only the strips it uncovered drawn, must not differ by a
// pixel, whatever else changed between the frames. Dark and light look.
class KeptBoardTest : public BoardFixture, public ::testing::WithParamInterface<bool>
{
protected:
    KeptBoardTest()
    {
        store.setLight(GetParam());
        // A frame beneath, cards, notes (with their grips) and text boxes joined by arrows, a
        // sketch, and a picture beyond the first layout, read only when the test lets it.
        items = {frame(20, 20, 620, 420)};
        for (int i = 0; i < 24; ++i) {
            const double x = 40 + (i % 8) * 230;
            const double y = 40 + (i / 8) * 260;
            CanvasItem item = i % 3 == 0 ? note(x, y, 180, 140)
                : i % 3 == 1             ? textBox(x, y)
                                         : note(x, y, 150, 110);
            if (i % 3 == 2) {
                item.color.reset();
                item.text = QStringLiteral("A card of copied text %1").arg(i);
            }
            items.append(item);
        }
        for (int i = 1; i < 20; i += 3)
            items.append(arrow(items[i], items[i + 4]));
        items.append(CanvasTest::sketch(300, 300, 260, 140));
        late = pictureIn(dir.path(), 1560, 120);
        items.append(late);
        store.setItems(items);
        settle();
    }

    // What a board made now on the same store and viewport draws, the pointer where it is here.
    QImage fresh(bool readPictures)
    {
        QWidget window;
        window.resize(this->window.size());
        CanvasView made(&store, &settings, &viewport, {}, {}, &window);
        made.resize(window.size());
        window.show();
        fake.fakeMainQueue.runPending();
        if (pointer)
            send(made.board(), QEvent::MouseMove, *pointer, Qt::NoButton, Qt::NoButton);
        // Its own pictures, read as this board's were, or left unread as this board's are.
        if (readPictures)
            fake.settle();
        return pixels(&made);
    }

    QList<CanvasItem> items;
    CanvasItem late;
    std::optional<QPointF> pointer;
};

TEST_P(KeptBoardTest, EveryPanFrameIsWhatAFreshBoardDraws)
{
    const double ratio = board()->devicePixelRatioF();
    const auto whole = [ratio](QSizeF moved) {
        const auto whole = [](double device) { return device == std::round(device); };
        return whole(moved.width() * ratio) && whole(moved.height() * ratio);
    };
    const auto recolour = [&] {
        QList<CanvasItem> changed = store.items();
        changed[3].color = QStringLiteral("rose");
        store.setItems(changed);
    };
    const auto hover = [&] {
        pointer = viewport.view().toView(items[2].rect().center());
        send(board(), QEvent::MouseMove, *pointer, Qt::NoButton, Qt::NoButton);
    };
    bool picturesRead = false;
    struct Step
    {
        const char *name;
        QSizeF pan;
        std::function<void()> change;
        // The kept board stands for the frame: it moves when the pan is by whole device pixels.
        bool kept;
    };
    const std::vector<Step> steps {
        {"first pan, by half a point", QSizeF(0.5, 0.5), {}, false},
        // Renderings round their places: halves on both sides of zero must round alike.
        {"whole points across zero", QSizeF(-300, -20), {}, true},
        {"the late picture comes in unread", QSizeF(-280, 10), {}, true},
        {"up and left", QSizeF(17, -31), {}, true},
        {"half a point", QSizeF(-0.5, 0), {}, true},
        {"a quarter point", QSizeF(0.25, -0.25), {}, true},
        {"whole points from a quarter", QSizeF(-40, 30), {}, true},
        {"the pictures land mid-pan", QSizeF(-12, 0), [&] { fake.settle(), picturesRead = true; }, false},
        {"after they landed", QSizeF(-9, -14), {}, true},
        {"an item changes mid-pan", QSizeF(8, 8), recolour, false},
        {"first pan after the change", QSizeF(5, 0), {}, false},
        {"and the next", QSizeF(5, 1), {}, true},
        {"the pointer comes over a text box", QSizeF(0, -6), hover, false},
        {"pans under the pointer", QSizeF(-3, 0), {}, true},
        {"an item is selected", QSizeF(11, 0), [&] { store.select(items[4].id); }, false},
        {"first pan of the selection", QSizeF(-22, 13), {}, false},
        {"the selection pans", QSizeF(-7, 3), {}, true},
        {"further than the board is wide", QSizeF(-1500, 0), {}, false},
        {"back", QSizeF(1480, 0), {}, true},
    };
    for (const Step &step : steps) {
        viewport.setPan(viewport.pan() + step.pan);
        if (step.change)
            step.change();
        fake.fakeMainQueue.runPending();
        const int shifted = board()->shiftedFrames();
        const QImage frame = pixels(view);
        const bool shifts = step.kept && whole(step.pan) && std::abs(step.pan.width()) < board()->width();
        EXPECT_EQ(board()->shiftedFrames() - shifted, shifts ? 1 : 0) << step.name;
        EXPECT_TRUE(frame == fresh(picturesRead)) << step.name << ", pixel ratio " << ratio;
    }
    // The late picture was drawn unread, then read: the frames saw it land.
    EXPECT_TRUE(picturesRead);
}

TEST_P(KeptBoardTest, ItemsLeftForLaterFramesAreDrawnWhereTheyShowThen)
{
    viewport.setPan(QSizeF(-10, 0));
    fake.fakeMainQueue.runPending();
    pixels(view);
    SteppingClock stepping;
    Clock *clock = std::exchange(fake.clock, &stepping);
    // A column of items comes in at once; the frames after it move on by whole pixels too.
    viewport.setPan(QSizeF(-310, 0));
    fake.fakeMainQueue.runPending();
    const int shifted = board()->shiftedFrames();
    pixels(view);
    EXPECT_GT(board()->pendingRenderings(), 1);
    for (int frame = 1; frame <= 20 && board()->pendingRenderings() > 0; ++frame) {
        viewport.setPan(viewport.pan() + QSizeF(frame % 2 ? -3 : 2, 1));
        fake.fakeMainQueue.runPending();
        pixels(view);
    }
    fake.clock = clock;
    EXPECT_EQ(board()->pendingRenderings(), 0);
    EXPECT_GT(board()->shiftedFrames() - shifted, 2);
    EXPECT_TRUE(pixels(view) == fresh(false));
}

TEST_P(KeptBoardTest, TheWindowsOwnPaintMovesTheKeptBoard)
{
    // Painted through the window's backing store, as on the screen, not rendered into an image.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    viewport.setPan(QSizeF(-10, -10));
    fake.fakeMainQueue.runPending();
    board()->repaint();
    const int shifted = board()->shiftedFrames();
    viewport.setPan(QSizeF(-30, -10));
    fake.fakeMainQueue.runPending();
    board()->repaint();
    EXPECT_EQ(board()->shiftedFrames(), shifted + 1);
}

// From zoom 1.6 on a note's grip reaches past its square: the strips a pan uncovers must draw
// the part beyond it too, pixel by pixel as a note comes in at the board's left edge.
TEST_P(KeptBoardTest, AGripComingInAtTheEdgeIsDrawnWhole)
{
    viewport.setZoom(2);
    const auto noteRight = [&] { return viewport.view().toView(items[1].rect()).right(); };
    viewport.setPan(viewport.pan() + QSizeF(-10 - noteRight(), 0));
    settle();
    pixels(view);
    while (noteRight() < 60) {
        viewport.setPan(viewport.pan() + QSizeF(2, 0));
        fake.fakeMainQueue.runPending();
        // Drawn a strip at a time, the glyph's antialiasing may round a level apart at ratio 2.
        EXPECT_LE(largestDifference(pixels(view), fresh(false)), 1)
            << "the note's right edge at " << noteRight();
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, KeptBoardTest, ::testing::Values(false, true));

} // namespace
