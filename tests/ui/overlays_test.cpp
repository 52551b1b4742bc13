/*
 * Drives the HUD card and the paste-wait pill through their lives on the fake platform's clock,
 * which moves when a test calls advance() with seconds. The card fades in over 0.15 s, starts
 * fading out 1.6 s after it was shown and is gone at 1.95 s. The pill fades in equally fast but
 * stays until hidden, then fades for 0.25 s. Tests keep QPointers to the windows, because the
 * current...Panel() functions may already return another window or none while an old one is
 * fading.
 */
#include "platform/fake/fake_platform.h"
#include "ui/overlays.h"
#include "ui/window_utils.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class OverlaysTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The overlays are app-wide; leave none for the next test.
        delete currentHUDPanel();
        // Either pointer may be null, which delete accepts. TearDown runs before the fixture's
        // fields are destroyed, so the fake platform is still there while the windows go.
        delete currentPasteWaitPanel();
    }

    // A QPointer turns null when its widget is deleted, so a hidden window and a deleted one both
    // count as not shown.
    static bool shown(const QPointer<QWidget> &window) { return window && window->isVisible(); }
    // A deleted window gives -1, which no real opacity equals, so an opacity check fails instead
    // of reading a dead widget.
    static double alpha(const QPointer<QWidget> &window) { return window ? window->windowOpacity() : -1; }

    FakePlatform fake;
};

TEST_F(OverlaysTest, HUDFadesInStaysAndFadesOut)
{
    showHUD(QStringLiteral("pause.circle.fill"), QStringLiteral("Copies Paused"), QStringLiteral("detail"));
    QPointer<QWidget> hud = currentHUDPanel();
    ASSERT_TRUE(shown(hud));
    EXPECT_EQ(hud->size(), QSize(220, 200));
    EXPECT_DOUBLE_EQ(alpha(hud), 0.0);

    // Half of the 0.15 s fade-in, hence an opacity near 0.5; the tolerance leaves room for the
    // steps and curve of the animation.
    fake.advance(0.075);
    EXPECT_NEAR(alpha(hud), 0.5, 0.12);
    fake.advance(0.075);
    EXPECT_DOUBLE_EQ(alpha(hud), 1.0);

    // The clock stands at 0.15, so this moves it to 1.775, halfway through the 0.35 s fade-out.
    // The next two steps land on 1.949 and 1.951, either side of its end.
    fake.advance(1.6 - 0.15 + 0.175);
    EXPECT_TRUE(shown(hud));
    EXPECT_NEAR(alpha(hud), 0.5, 0.1);
    fake.advance(0.174);
    EXPECT_TRUE(shown(hud));
    fake.advance(0.002);
    EXPECT_FALSE(shown(hud));
}

TEST_F(OverlaysTest, ANewHUDReplacesTheOldOneAtOnce)
{
    // Shown again while fully shown, and while already fading out.
    for (const double gap : {0.5, 1.7}) {
        showHUD(QStringLiteral("pause.circle.fill"), QStringLiteral("first"), {});
        QPointer<QWidget> first = currentHUDPanel();
        fake.advance(gap);
        showHUD(QStringLiteral("play.circle.fill"), QStringLiteral("second"), {});
        QPointer<QWidget> second = currentHUDPanel();
        EXPECT_NE(first, second);
        EXPECT_FALSE(shown(first)) << gap;
        EXPECT_TRUE(shown(second)) << gap;

        // With the 0.5 gap, 2.0 s have now passed since the first card appeared, beyond the time
        // its own fade-out would have ended. The second card is still at full opacity, so the
        // first one's timing must not carry over to it.
        fake.advance(1.5);
        EXPECT_TRUE(shown(second)) << gap;
        EXPECT_DOUBLE_EQ(alpha(second), 1.0) << gap;
        // An opacity of 1 rather than -1 also shows that the replaced card is hidden but not yet
        // deleted at this point.
        if (gap < 1.6) {
            // The first card's hide was cancelled before it began.
            EXPECT_DOUBLE_EQ(alpha(first), 1.0);
        }
        // Brings the second card to 1.952 s, just past its end.
        fake.advance(0.452);
        EXPECT_FALSE(shown(second)) << gap;
        EXPECT_FALSE(shown(first)) << gap;
    }
}

TEST_F(OverlaysTest, WithoutACompositorFadesAreInstant)
{
    fake.fakeScreens.compositing = false;
    showHUD(QStringLiteral("play.circle.fill"), QStringLiteral("Saving Copies"), {});
    QPointer<QWidget> hud = currentHUDPanel();
    EXPECT_DOUBLE_EQ(alpha(hud), 1.0);
    // The 1.6 s stay is unchanged without a compositor; just the fades drop out, so the card is
    // gone at 1.601 s instead of 1.95 s.
    fake.advance(1.599);
    EXPECT_TRUE(shown(hud));
    fake.advance(0.002);
    EXPECT_FALSE(shown(hud));

    showPasteWait();
    QPointer<QWidget> pill = currentPasteWaitPanel();
    EXPECT_DOUBLE_EQ(alpha(pill), 1.0);
    hidePasteWait();
    EXPECT_FALSE(shown(pill));
}

TEST_F(OverlaysTest, PasteWaitShowsOnceAndFadesOutOnHide)
{
    // Hiding with no pill on screen must do nothing, and must not create one.
    hidePasteWait();
    EXPECT_FALSE(currentPasteWaitPanel());

    showPasteWait();
    QPointer<QWidget> pill = currentPasteWaitPanel();
    fake.advance(0.1);
    // Asking again mid-fade keeps the same pill and doesn't restart its fade: 0.05 s later, 0.15 s
    // after the first request, it is fully opaque.
    showPasteWait();
    EXPECT_EQ(currentPasteWaitPanel(), pill);
    fake.advance(0.05);
    EXPECT_DOUBLE_EQ(alpha(pill), 1.0);
    EXPECT_EQ(pill->size(), QSize(250, 44));

    hidePasteWait();
    // The pill stops being the current one as soon as it is hidden, although its window stays
    // visible for the rest of the 0.25 s fade.
    EXPECT_FALSE(currentPasteWaitPanel());
    fake.advance(0.249);
    EXPECT_TRUE(shown(pill));
    fake.advance(0.002);
    EXPECT_FALSE(shown(pill));
}

TEST_F(OverlaysTest, PasteWaitAskedForDuringItsFadeOutIsANewPill)
{
    showPasteWait();
    fake.advance(0.2);
    QPointer<QWidget> old = currentPasteWaitPanel();
    hidePasteWait();
    // The old pill is 0.1 s into its fade-out when the new one starts. Another 0.15 s ends the old
    // fade and completes the new fade-in at the same moment, so the two overlap without disturbing
    // each other.
    fake.advance(0.1);
    showPasteWait();
    QPointer<QWidget> fresh = currentPasteWaitPanel();
    EXPECT_NE(fresh, old);
    EXPECT_TRUE(shown(old));
    EXPECT_DOUBLE_EQ(alpha(fresh), 0.0);
    fake.advance(0.15);
    EXPECT_FALSE(shown(old));
    EXPECT_TRUE(shown(fresh));
    EXPECT_DOUBLE_EQ(alpha(fresh), 1.0);
}

TEST_F(OverlaysTest, OverlaysTakeNeitherKeyboardNorClicks)
{
    showHUD(QStringLiteral("pause.circle.fill"), QStringLiteral("t"), QStringLiteral("d"));
    showPasteWait();
    for (QWidget *window : {currentHUDPanel(), currentPasteWaitPanel()}) {
        const Qt::WindowFlags flags = window->windowFlags();
        // A window shown over the application being used must let clicks through and leave the
        // focus where it is, or it would interrupt typing and the paste itself.
        EXPECT_TRUE(flags & Qt::WindowTransparentForInput);
        EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
        EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_FALSE(window->isActiveWindow());
    }
}

TEST_F(OverlaysTest, HUDShowsItsStringsVerbatim)
{
    showRecordingPausedHUD(true);
    const QWidget *hud = currentHUDPanel();
    EXPECT_EQ(hud->findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Copies Paused"));
    EXPECT_EQ(hud->findChild<QLabel *>(QStringLiteral("detail"))->text(),
        QStringLiteral("New copies won't be saved until you resume."));
    // The icon label is found by its symbol name, which serves as its object name.
    EXPECT_TRUE(hud->findChild<QLabel *>(QStringLiteral("pause.circle.fill")));

    // This replaces the panel that hud points to, so the title is looked up again from the current
    // one.
    showHUD(QStringLiteral("xmark"), QStringLiteral("<b>%1</b>"), QStringLiteral("&amp;"));
    EXPECT_EQ(currentHUDPanel()->findChild<QLabel *>(QStringLiteral("title"))->textFormat(), Qt::PlainText);
}

TEST_F(OverlaysTest, BothAppearOnTheScreenUnderThePointer)
{
    // Each screen is given as its full frame followed by its usable area, with y growing upwards.
    // The two differ on both screens, so a position computed from the wrong rectangle would show.
    const ScreenInfo primary {QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)};
    const ScreenInfo secondary {QRectF(1440, 100, 1920, 1080), QRectF(1440, 140, 1920, 1000)};
    fake.fakeScreens.list = {primary, secondary};
    // The pointer is read in the window system's top-left coordinates.
    fake.fakePointer.at = QPointF(2000, 900 - 500);
    showHUD(QStringLiteral("pause.circle.fill"), QStringLiteral("t"), QStringLiteral("d"));
    showPasteWait();
    // The usable area's centre is x = 2400. Half the card's 220 width off gives 2290, and y is 140
    // + 220 = 360. The pill, 250 wide, lands at (2275, 200), 60 above the area's lower edge.
    EXPECT_EQ(frameOrigin(currentHUDPanel()), QPointF(1440 + 960 - 110, 140 + 0.22 * 1000));
    EXPECT_EQ(frameOrigin(currentPasteWaitPanel()), QPointF(1440 + 960 - 125, 140 + 60));

    // Off every screen: the main screen, and no fall-back to the first one for the pill.
    const QPointF nowhere(-500, -500);
    // The last argument is the main screen's index. With -1 there is no main screen: the pill gets
    // none, while screenContaining falls back to the first in the list.
    EXPECT_EQ(pasteWaitScreen({primary, secondary}, nowhere, 1), secondary);
    EXPECT_EQ(pasteWaitScreen({primary, secondary}, nowhere, -1), std::nullopt);
    EXPECT_EQ(screenContaining({primary, secondary}, nowhere, -1), primary);
}

} // namespace
