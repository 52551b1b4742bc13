/*
 * Opens the screenshot setup card on a fake platform, closes it in each supported way and checks
 * what the owner is told. The fixture's show() passes a callback that records that it ran and
 * whether the window was already gone by then. Later, Escape and losing the keyboard must close
 * without running it; the button and Return must close first and then run it. The remaining tests
 * cover the folder text, replacing an open card and its position.
 */
#include "platform/fake/fake_platform.h"
#include "ui/screenshot_setup_card.h"
#include "ui/setup_card_view.h"
#include "ui/window_utils.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SetupCardTest : public ::testing::Test
{
public:
    // Needs an open card, since window() is null once it has closed. The view is looked up on each
    // call because each show() makes a new one.
    SetupCardView *view() const { return card.window()->findChild<SetupCardView *>(); }
    void show()
    {
        card.show(QStringLiteral("Screenshots"), [this] {
            turnedOn = true;
            closedBeforeTurnOn = card.window() == nullptr;
        });
    }

    // Declared before the card so that it is built first and destroyed last.
    FakePlatform fake;
    ScreenshotSetupCard card;
    bool turnedOn = false;
    bool closedBeforeTurnOn = false;
};

TEST_F(SetupCardTest, FolderNameInBoldAndEscaped)
{
    for (const auto &[name, html] :
        {std::pair {QStringLiteral("Desktop"), QStringLiteral("Yours save to <b>Desktop</b>.")},
            std::pair {QStringLiteral("<i>a&b"), QStringLiteral("Yours save to <b>&lt;i&gt;a&amp;b</b>.")}}) {
        // Built on its own, without the card. The folder name goes into rich text, so its own <
        // and & must be escaped or they would be read as markup.
        SetupCardView view(
            name, [] {}, [] {});
        EXPECT_EQ(view.findChild<QLabel *>(QStringLiteral("folderLine"))->text(), html);
        EXPECT_EQ(view.size(), QSize(320, 210));
    }
}

TEST_F(SetupCardTest, ClosesWithoutChangeOnLaterEscapeAndLosingTheKeyboard)
{
    const std::function<void(SetupCardTest &)> closers[] = {
        [](SetupCardTest &t) { t.view()->laterButton()->click(); },
        [](SetupCardTest &t) { QTest::keyClick(t.view(), Qt::Key_Escape); },
        [](SetupCardTest &t) { Q_EMIT t.card.window()->resignedKey(); },
    };
    for (const auto &close : closers) {
        show();
        // Closing may delete the panel at once or later; the QPointer lets the check below accept
        // a deleted panel as well as a hidden one.
        QPointer<FloatingPanel> panel = card.window();
        ASSERT_TRUE(panel && panel->isVisible());
        close(*this);
        EXPECT_FALSE(card.window());
        EXPECT_FALSE(panel && panel->isVisible());
        // The flag isn't reset between rounds, so a callback run by an earlier closer would still
        // show here.
        EXPECT_FALSE(turnedOn);
    }
    // Dismissing a card that is already closed must be harmless.
    card.dismiss();
}

TEST_F(SetupCardTest, TurnOnByButtonOrReturnClosesTheCardFirst)
{
    const std::function<void(SetupCardTest &)> confirmers[] = {
        [](SetupCardTest &t) { t.view()->turnOnButton()->click(); },
        [](SetupCardTest &t) { QTest::keyClick(t.view(), Qt::Key_Return); },
    };
    for (const auto &confirm : confirmers) {
        // Both flags are cleared for each round, or the button's success would hide a failure of
        // the Return key.
        turnedOn = closedBeforeTurnOn = false;
        show();
        confirm(*this);
        EXPECT_TRUE(turnedOn);
        EXPECT_TRUE(closedBeforeTurnOn);
    }
}

TEST_F(SetupCardTest, ANewCardReplacesTheOldOne)
{
    show();
    QPointer<FloatingPanel> first = card.window();
    // Shown again without closing first, so show() itself has to take down the open card.
    show();
    EXPECT_NE(card.window(), first);
    EXPECT_FALSE(first && first->isVisible());
    // The old card losing the keyboard late does not close the new one.
    if (first)
        Q_EMIT first->resignedKey();
    EXPECT_TRUE(card.window());
    card.dismiss();
}

TEST_F(SetupCardTest, AppearsNearTheTopOfTheScreenUnderThePointer)
{
    fake.fakeScreens.list = {{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)},
        {QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1050)}};
    // The pointer is read in the window system's top-left coordinates.
    fake.fakePointer.at = QPointF(2000, 900 - 500);
    show();
    // The second screen's usable area is 1920 x 1050, so the 320-wide card is centred at x = 2240.
    // Its top sits 12% of the height, 126, below the area's top; taking off the card's own 210
    // gives y = 714, as y grows upwards.
    EXPECT_EQ(frameOrigin(card.window()), QPointF(1440 + 960 - 160, 1050 - 210 - 0.12 * 1050));
    EXPECT_EQ(ScreenshotSetupCard::origin(QRectF(0, 0, 1440, 875)), QPointF(560, 875 - 210 - 105));
    card.dismiss();
}

} // namespace
