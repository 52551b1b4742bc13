/*
 * Draws the status icon and probes single pixels of it, to show that board and clip are solid
 * black while the lines and the gap beside the clip are cut out as transparent.
 */
#include "app/status_icon.h"

#include <gtest/gtest.h>

TEST(StatusIcon, ClipboardWithCutOutLines)
{
    const QImage icon = drawStatusIcon(1);
    ASSERT_EQ(icon.size(), QSize(18, 18));
    struct Case
    {
        const char *where;
        QPoint pixel;
        bool opaque;
    };
    const Case cases[] = {
        {"board", {4, 15}, true},
        {"outside the board", {1, 9}, false},
        {"gap beside the clip", {5, 4}, false},
        {"clip", {9, 1}, true},
        {"first line", {7, 7}, false},
        {"between the lines", {7, 8}, true},
        {"second line", {11, 10}, false},
        {"short last line", {9, 13}, false},
        {"after the short line", {11, 13}, true},
    };
    for (const Case &c : cases) {
        const int alpha = qAlpha(icon.pixel(c.pixel));
        EXPECT_EQ(alpha == 255, c.opaque) << c.where;
        // A probed pixel must be fully opaque or fully clear, so a blurred edge with an alpha of
        // 128 fails even where the case expects no opaque pixel.
        EXPECT_TRUE(alpha == 255 || alpha == 0) << c.where;
        if (c.opaque) {
            EXPECT_EQ(qGray(icon.pixel(c.pixel)), 0) << c.where;
        }
    }
    EXPECT_EQ(drawStatusIcon(2).size(), QSize(36, 36));
    EXPECT_TRUE(statusIcon().isMask());
}
