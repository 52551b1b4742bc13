/*
 * Checks the two pure steps behind peeking: peekReport measures a pointer against the window
 * frame, and peekZone sorts that report into Corner, Band or Away.
 */
#include "canvas/board/peek_zone.h"

#include <gtest/gtest.h>

TEST(PeekZone, CornerIsStrictAndNeedsButtonsUpBandIsInclusive)
{
    // The corner ends before 56 from the top and 72 from the right, the band at 90 and 110
    // inclusive. A pressed button turns a corner position into Band.
    const struct
    {
        PeekReport report;
        bool pressed;
        PeekZone zone;
    } cases[] = {
        {{30, false, 40}, false, PeekZone::Corner},
        {{0, false, 0}, false, PeekZone::Corner},
        {{55.9, false, 71.9}, false, PeekZone::Corner},
        {{56, false, 40}, false, PeekZone::Band},
        {{30, false, 72}, false, PeekZone::Band},
        {{30, false, 40}, true, PeekZone::Band},
        {{90, false, 110}, false, PeekZone::Band},
        {{20, false, 100}, false, PeekZone::Band},
        {{90.5, false, 50}, false, PeekZone::Away},
        {{50, false, 110.5}, false, PeekZone::Away},
        {{200, false, 40}, false, PeekZone::Away},
        // Just past the right edge reads as a negative distance.
        {{30, false, -1}, false, PeekZone::Away},
        {{0, true, 40}, false, PeekZone::Away},
    };
    for (const auto &c : cases)
        EXPECT_EQ(peekZone(c.report, c.pressed), c.zone) << c.report.fromTop << " " << c.report.fromRight;
}

TEST(PeekZone, ReportMeasuresFromTheWindowsTopAndRightEdges)
{
    // The frame's right edge is 100 + 800 = 900, so (860, 80) gives 80 - 50 = 30 and 900 - 860 =
    // 40. A pointer exactly on an edge still counts as inside.
    const QRectF frame(100, 50, 800, 600);
    const struct
    {
        QPointF pointer;
        PeekReport report;
    } cases[] = {
        {{860, 80}, {30, false, 40}},
        {{900, 650}, {600, false, 0}},
        {{100, 50}, {0, false, 800}},
        // Outside: fromTop is 0, fromRight still measured.
        {{950, 80}, {0, true, -50}},
        {{500, 49}, {0, true, 400}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(peekReport(frame, c.pointer), c.report) << c.pointer.x() << "," << c.pointer.y();
}
