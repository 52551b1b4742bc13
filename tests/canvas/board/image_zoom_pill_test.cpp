/*
 * Drives an ImageZoomPill through real button clicks and checks what it does to the CanvasViewport
 * it points at. The viewport holds the zoomed picture and the view, the store holds the pictures,
 * and the pill reads both for its counter and its enabled buttons.
 */
#include "canvas/board/image_zoom_pill.h"

#include "canvas/board/canvas_viewport.h"
#include "canvas/model/canvas_item.h"
#include "canvas/model/canvas_store.h"
#include "canvas/model/canvas_store_support.h"
#include "platform/fake/fake_platform.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using CanvasTest::picture;

namespace {

class ImageZoomPillTest : public ::testing::Test
{
protected:
    // The pill already exists when this body runs, so it has to pick up a store that is set later.
    ImageZoomPillTest()
    {
        store.setItems(pictures);
        viewport.setStore(&store);
    }

    // Null when no button has that accessible name, so callers assert the result before using it.
    QAbstractButton *button(const QString &name) const
    {
        for (QAbstractButton *b : pill.findChildren<QAbstractButton *>()) {
            if (b->accessibleName() == name)
                return b;
        }
        return nullptr;
    }
    QString counter() const { return pill.findChild<QLabel *>()->text(); }

    FakePlatform fake;
    QTemporaryDir folder;
    CanvasStore store {folder.path()};
    CanvasViewport viewport;
    // Stored out of reading order on purpose: by x the order is pictures[1], pictures[2],
    // pictures[0], so stepping by list index would fail.
    const QList<CanvasItem> pictures {picture(600, 0), picture(0, 0), picture(300, 0)};
    // Declared after the viewport it points to, so it is destroyed first.
    ImageZoomPill pill {&viewport};
};

} // namespace

TEST_F(ImageZoomPillTest, CountsInReadingOrderAndDisablesStepsAtTheEnds)
{
    QAbstractButton *previous = button(QStringLiteral("Previous picture (←)"));
    QAbstractButton *next = button(QStringLiteral("Next picture (→)"));
    ASSERT_TRUE(previous && next);

    viewport.zoomToImage(pictures[1].id);
    EXPECT_EQ(counter(), "1 of 3");
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_TRUE(next->isEnabled());

    // From 1 of 3, two steps pass pictures[2] and stop at pictures[0], the rightmost.
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(viewport.zoomedImage(), pictures[0].id);
    EXPECT_EQ(counter(), "3 of 3");
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_FALSE(next->isEnabled());

    QTest::mouseClick(previous, Qt::LeftButton);
    EXPECT_EQ(viewport.zoomedImage(), pictures[2].id);

    // A zoomed picture that vanished counts from the first.
    store.setItems({pictures[0], pictures[1]});
    EXPECT_EQ(ImageZoomPill::positionOf(viewport), (ImageZoomPill::Position {0, 2}));
}

TEST_F(ImageZoomPillTest, BackLeavesToTheEarlierViewAndHoverBringsThePillBack)
{
    viewport.zoom(2, QPointF(0, 0));
    // Taken after zooming to 2, so Back must restore this view and not merely a default one.
    const ViewState before = viewport.view();
    viewport.setFocus(true, true);
    viewport.zoomToImage(pictures[2].id);
    fake.advance(3);
    EXPECT_FALSE(viewport.imagePillVisible());

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&pill, &enter);
    EXPECT_TRUE(viewport.imagePillVisible());

    QAbstractButton *back = button(QStringLiteral("Back to the canvas"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text(), "Back");
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_FALSE(viewport.zoomedImage());
    EXPECT_EQ(viewport.view(), before);
}
