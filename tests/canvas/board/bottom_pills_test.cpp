/*
 * Checks where the pills and bars along the board's bottom edge go and that their buttons can be
 * clicked. Two tests call the placing rules directly with sizes; the others put a real view into
 * named states and resize it over a range of widths. A state is entered, settled, examined and
 * then undone by leave(), so the next one starts from an empty board. The undo manager and the
 * reduced motion setting are in place before any state is entered.
 */
#include "board_test_support.h"

#include "canvas/board/bottom_pills.h"
#include "canvas/board/canvas_tools_pill.h"
#include "platform/reduce_motion.h"
#include "platform/undo_manager.h"

#include <QAbstractButton>
#include <QDir>
#include <QTest>

using namespace BoardTest;

namespace {

using Slot = OverlaySlot;

TEST(BottomPillRules, TheToolsPillTakesTheRoomTheZoomPillLeaves)
{
    // Two margins of 14, the zoom pill and a gap of 14 leave 844 here, more than the 251 wanted,
    // and the scale stops at 1. By the same sum, shrinking starts below 251 + 114 + 42 = 407.
    EXPECT_DOUBLE_EQ(BottomPills::toolsPillScale(1000, 251, 114), 1);
    // 360 - 2 x 14 - 114 - 14 leaves 204 of 251.
    EXPECT_DOUBLE_EQ(BottomPills::toolsPillScale(360, 251, 114), 204.0 / 251);
    EXPECT_DOUBLE_EQ(BottomPills::toolsPillScale(360, 251, std::nullopt), 1) << "alone while presenting";
}

TEST(BottomPillRules, BarsRiseAboveWhatTheyWouldCrowd)
{
    const QSize tools(251, 30), zoom(114, 30), bar(172, 40);
    // QRect::bottom() is the last row inside the rectangle, so the 1 is taken off to get the true
    // gap: on a 500 high board a gap of 14 means a bottom of 485. The check of right() against the
    // width less 15 has the same cause.
    const auto bottomOf = [](QSize board, const QRect &rect) { return board.height() - 1 - rect.bottom(); };
    struct Case
    {
        int width;
        int barBottom;
    };
    // Clear of the tools pill once (W - 172) / 2 >= 14 + 251 + 14.
    for (const Case &k : {Case {600, 62}, Case {700, 62}, Case {728, 62}, Case {730, 16}, Case {1280, 16}}) {
        const QSize board(k.width, 500);
        // The rectangles come back in the order the slots were passed, which is what the indexes
        // below rely on.
        const QList<QRect> places = BottomPills::place(
            board, {{Slot::ZoomPill, zoom}, {Slot::ToolsPill, tools}, {Slot::MultiSelectBar, bar}});
        EXPECT_EQ(bottomOf(board, places[0]), 14);
        EXPECT_EQ(places[0].right(), k.width - 15);
        EXPECT_EQ(places[1].left(), 14);
        EXPECT_EQ(bottomOf(board, places[2]), k.barBottom) << k.width;
    }
    // A second bar over the first one clears it as it clears the corner pills.
    const QSize board(500, 500);
    const QList<QRect> stacked = BottomPills::place(board,
        {{Slot::ToolsPill, tools}, {Slot::MultiSelectBar, bar}, {Slot::ImageZoomPill, QSize(190, 32)}});
    EXPECT_EQ(bottomOf(board, stacked[1]), 62);
    EXPECT_EQ(bottomOf(board, stacked[2]), 62 + 40 + 18);
    // The draw bar's own place already clears the corner pills.
    const QList<QRect> drawing
        = BottomPills::place(board, {{Slot::ToolsPill, tools}, {Slot::DrawBar, QSize(484, 40)}});
    EXPECT_EQ(bottomOf(board, drawing[1]), 64);
}

// Every control of the pills along the bottom edge at every window width: drawn inside the board,
// over no other control, and hit where it is drawn.
class BottomPillsTable : public BoardFixture
{
protected:
    BottomPillsTable()
    {
        // Overlays come and go at once, so each state is laid out without waiting for fades.
        fake.memoryDefaults.setBool(ReduceMotion::key, true);
        store.setUndoManager(&undo);
    }

    struct State
    {
        // Goes into failure messages and, with hyphens for spaces, into screenshot file names, so
        // it has to be unique.
        const char *name;
        std::function<void()> enter;
    };

    QList<State> states()
    {
        const CanvasItem a = CanvasTest::note(40, 40);
        const CanvasItem b = CanvasTest::note(300, 40);
        const CanvasItem picture = CanvasTest::picture(100, 100);
        const QList<CanvasItem> frames {
            CanvasTest::frame(0, 0, 400, 300), CanvasTest::frame(600, 0, 400, 300)};
        // The lambdas copy the items, so a state can be entered after this method has returned,
        // and more than once with the same ids. They expect the empty board that leave() makes.
        return {
            {"nothing selected",
                [=, this] {
                    store.setItems({a, b});
                }},
            {"two items selected",
                [=, this] {
                    store.setItems({a, b});
                    store.setSelectedIDs({a.id, b.id});
                }},
            {"picture zoom",
                [=, this] {
                    store.setItems({a, picture});
                    viewport.zoomToImage(picture.id);
                }},
            {"two selected in picture zoom",
                [=, this] {
                    store.setItems({a, b, picture});
                    viewport.zoomToImage(picture.id);
                    store.setSelectedIDs({a.id, b.id});
                }},
            {"the draw bar",
                [=, this] {
                    store.setItems({a, b});
                    viewport.setDrawTool(CanvasViewport::DrawTool::Pen);
                }},
            {"presenting",
                [=, this] {
                    store.setItems(frames);
                    viewport.startPresenting();
                }},
        };
    }

    void leave()
    {
        // Undoes what any of the states may have set, whichever was entered. The modes end while
        // their items still exist, and the items go last. The light setting is left alone, as the
        // callers change it in their outer loop.
        viewport.stopPresenting();
        viewport.dropImageZoom();
        viewport.setDrawTool(std::nullopt);
        store.setSelectedIDs({});
        store.setItems({});
        fake.settle();
    }

    // The buttons the user sees on the board and the pills over it, in the view's points.
    QList<QAbstractButton *> controls() const
    {
        QList<QAbstractButton *> shown;
        for (QAbstractButton *button : view->findChildren<QAbstractButton *>()) {
            // isVisibleTo() asks whether the button would show if the view did, so the answer does
            // not depend on the window. Buttons that let the mouse through are left out, because
            // childAt() passes over them and they could not be hit.
            if (button->isVisibleTo(view) && !button->testAttribute(Qt::WA_TransparentForMouseEvents))
                shown.append(button);
        }
        return shown;
    }
    QRect inView(const QWidget *widget) const
    {
        // Mapping the origin through the parents puts buttons from different pills into one
        // coordinate system, so their rectangles can be compared.
        return QRect(widget->mapTo(view, QPoint(0, 0)), widget->size());
    }
    static QString nameOf(const QAbstractButton *button)
    {
        return button->accessibleName().isEmpty() ? button->text() : button->accessibleName();
    }

    UndoManager undo;
};

} // namespace

TEST_F(BottomPillsTable, NoControlCoversAnotherAndEachIsHitWhereItIsDrawn)
{
    for (const bool light : {false, true}) {
        store.setLight(light);
        for (const State &state : states()) {
            // Each state is entered at a roomy width and then narrowed and widened step by step,
            // so the layout has to follow a resize and not just a fresh start.
            view->resize(1000, 520);
            state.enter();
            fake.settle();
            for (int width = 360; width <= 1280; width += 8) {
                // Laid out without painting: the layout is what decides the hits.
                view->resize(width, 520);
                const QList<QAbstractButton *> shown = controls();
                // Guards against an empty list, with which the loops below would pass without
                // checking anything.
                ASSERT_GE(shown.size(), 3) << state.name;
                for (qsizetype i = 0; i < shown.size(); ++i) {
                    const QRect rect = inView(shown[i]);
                    const QString where = QStringLiteral("%1 at %2 px, %3: %4")
                                              .arg(QLatin1String(state.name))
                                              .arg(width)
                                              .arg(light ? QStringLiteral("light") : QStringLiteral("dark"))
                                              .arg(nameOf(shown[i]));
                    EXPECT_TRUE(view->rect().contains(rect)) << where.toStdString() << " is cut by the edge";
                    // Starting after i looks at each pair once and never compares a button with
                    // itself.
                    for (qsizetype j = i + 1; j < shown.size(); ++j) {
                        EXPECT_FALSE(rect.intersects(inView(shown[j])))
                            << where.toStdString() << " covers " << nameOf(shown[j]).toStdString();
                    }
                    QWidget *hit = view->childAt(rect.center());
                    // childAt() gives the deepest widget at the point, which may be a part inside
                    // the button, so a descendant counts as a hit. When nothing lies there the
                    // result is null and the check fails.
                    EXPECT_TRUE(hit == shown[i] || shown[i]->isAncestorOf(hit))
                        << where.toStdString() << " is not hit at its centre: "
                        << (hit ? hit->metaObject()->className() : "nothing");
                }
                // Stops at the first width that fails, since the widths after it would mostly
                // repeat the same messages.
                if (HasFailure())
                    return;
            }
            leave();
        }
    }
}

TEST_F(BottomPillsTable, AClickOnTheZoomOutButtonZoomsOutInTheNarrowestWindow)
{
    store.setItems({CanvasTest::note(40, 40)});
    fake.settle();
    // All three are below 407, where the tools pill has to shrink to make room for the zoom pill.
    for (const int width : {360, 376, 392}) {
        view->resize(width, 520);
        window.resize(width, 520);
        // Set again for each width, so that one click always goes from 1 to 0.8.
        viewport.setZoom(1);
        QAbstractButton *zoomOut = nullptr;
        for (QAbstractButton *button : controls())
            zoomOut = button->accessibleName().startsWith(QStringLiteral("Zoom out")) ? button : zoomOut;
        ASSERT_TRUE(zoomOut);
        // A click given to the window stays with the window; the press goes to whatever lies on
        // top at the point, as the window system's would.
        const QPoint at = zoomOut->mapTo(view, zoomOut->rect().center());
        QWidget *target = view->childAt(at);
        ASSERT_TRUE(target) << width;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(view, at));
        EXPECT_DOUBLE_EQ(viewport.zoom(), 0.8) << width;
    }
}

TEST_F(BottomPillsTable, Screenshots)
{
    const QString folder = QStringLiteral(TAVELKO_BUILD_DIR "/screenshots");
    QDir().mkpath(folder);
    const QList<State> all = states();
    for (const bool light : {false, true}) {
        store.setLight(light);
        for (const State &state : all) {
            // "two items selected" becomes "two-items-selected", giving files such as
            // pills-two-items-selected-360-dark.png. The two names skipped next are compared in
            // this hyphenated form.
            const QString name = QString::fromLatin1(state.name).replace(u' ', u'-');
            if (name == QLatin1String("nothing-selected") || name == QLatin1String("presenting"))
                continue;
            view->resize(1000, 520);
            state.enter();
            fake.settle();
            for (const int width : {360, 392, 704, 1280}) {
                window.resize(width, 520);
                view->resize(width, 520);
                settle();
                // The call with two arguments fills %1 and %2 together; the calls after it take
                // the lowest place left, so the width becomes %3 and the theme %4.
                const QString file = QStringLiteral("%1/pills-%2-%3-%4.png")
                                         .arg(folder, name)
                                         .arg(width)
                                         .arg(light ? QStringLiteral("light") : QStringLiteral("dark"));
                EXPECT_TRUE(view->grab().toImage().save(file));
            }
            leave();
        }
    }
}
