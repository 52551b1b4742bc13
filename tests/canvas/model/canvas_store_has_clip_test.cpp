#include "canvas_store_support.h"

using namespace CanvasTest;

TEST_F(StoreTest, HasClipLooksOnlyAtSourceIDs)
{
    const QUuid clip = QUuid::createUuid();
    open();
    EXPECT_FALSE(store->hasClip(clip));

    // An item whose own id matches was not made from the history entry.
    CanvasItem sameID = note(10, 10);
    sameID.id = clip;
    openWith({note(0, 0), sameID});
    EXPECT_FALSE(store->hasClip(clip));

    CanvasItem fromHistory = note(0, 0);
    fromHistory.sourceID = clip;
    openWith({note(0, 0), fromHistory});
    EXPECT_TRUE(store->hasClip(clip));
    EXPECT_FALSE(store->hasClip(QUuid::createUuid()));
}
