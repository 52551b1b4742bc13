/*
 * Covers the template gallery in two parts. The layout tests work out a layout from a window size
 * and an Input, then ask it for hits and scroll positions; its rectangles are in the panel's own
 * coordinates, and toWindow maps them to the window. The rules tests pass a CanvasViewport through
 * chip choices and pointer moves and read the focus, section and visible templates back from it,
 * with times taken from a fake clock.
 */
#include "canvas/board/canvas_viewport.h"
#include "canvas/templates/template_gallery_layout.h"
#include "canvas/templates/template_gallery_rules.h"
#include "canvas/templates/template_search.h"
#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>

namespace {

using T = CanvasTemplate;
namespace Rules = TemplateGalleryRules;

class GalleryRulesTest : public ::testing::Test
{
protected:
    FakePlatform fake;
    TemplateSearch search {nullptr};
    // install() hands back the search that was in place. Members are built in the order declared,
    // so search exists before it is installed, and the destructor's body puts the old one back
    // while search is still alive.
    TemplateSearch *previous = TemplateSearch::install(&search);
    CanvasViewport state;

    ~GalleryRulesTest() override { TemplateSearch::install(previous); }
};

} // namespace

TEST(TemplateGalleryLayout, ThePanelScalesToTheWindowButNeverBelowFourTenths)
{
    struct Case
    {
        QSizeF window;
        double scale;
    };
    // The width keeps 32 free and the height 72, and the smaller ratio wins, held between 0.4 and
    // 1. For 1400 x 500, (500 - 72) / 640 = 0.669 is less than 1368 / 900; for 300 x 200 both
    // ratios are under 0.4.
    const Case cases[] = {
        {{532, 2000}, 500.0 / 900},
        {{1400, 1000}, 1},
        {{1400, 500}, 428.0 / 640},
        {{300, 200}, 0.4},
        {{932, 712}, 1},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(templateGalleryScale(c.window), c.scale, 1e-12)
            << c.window.width() << "x" << c.window.height();
        const TemplateGalleryLayout layout = layoutTemplateGallery(c.window, {});
        const QRectF panel = layout.windowRect(layout.panel);
        EXPECT_NEAR(panel.center().x(), c.window.width() / 2, 1e-9);
        // The panel is centred in the part of the window below the top 52.
        EXPECT_NEAR(panel.center().y(), (c.window.height() - 52) / 2 + 52, 1e-9);
        // At the lowest scale it is 360 wide, so in a window 300 wide it reaches past both sides.
        EXPECT_NEAR(panel.width(), 900 * c.scale, 1e-9);
    }
    EXPECT_NEAR(templateGalleryScale({532, 2000}), 0.556, 0.001);
}

TEST(TemplateGalleryLayout, HitsMapThePointerBackThroughTheScale)
{
    TemplateGalleryLayout::Input input;
    input.cardCount = 16;
    input.chips = {"All", "Design", "Plan", "Team", "Build"};
    input.chipTextWidths = {15, 40, 25, 30, 30};
    input.hasQuery = true;
    // This window gives a scale of 568 / 900, about 0.63, so a hit test that skipped the mapping
    // back would look in the wrong places.
    const QSizeF window(600, 500);
    const TemplateGalleryLayout layout = layoutTemplateGallery(window, input);
    using Hit = TemplateGalleryHit;
    auto at = [&](const QRectF &panelRect) {
        return hitTemplateGallery(layout, false, layout.toWindow.map(panelRect.center()));
    };
    EXPECT_EQ(at(layout.closeButton), (Hit {Hit::Close}));
    EXPECT_EQ(at(layout.chips.at(2)), (Hit {Hit::Chip, 2}));
    EXPECT_EQ(at(layout.clearButton), (Hit {Hit::ClearSearch}));
    EXPECT_EQ(at(layout.searchText), (Hit {Hit::Search}));
    EXPECT_EQ(at(layout.cards.at(1)), (Hit {Hit::Card, 1}));
    EXPECT_EQ(at(layout.hint), (Hit {Hit::Panel}));
    EXPECT_EQ(hitTemplateGallery(layout, false, {2, 2}), (Hit {Hit::Backdrop}));
    // A card below the grid's edge is not under the pointer.
    EXPECT_EQ(at(layout.cards.at(2)), (Hit {Hit::Panel}));

    input.detail = true;
    const TemplateGalleryLayout detail = layoutTemplateGallery(window, input);
    EXPECT_EQ(
        hitTemplateGallery(detail, true, detail.toWindow.map(detail.useButton.center())), (Hit {Hit::Use}));
    EXPECT_EQ(
        hitTemplateGallery(detail, true, detail.toWindow.map(detail.backButton.center())), (Hit {Hit::Back}));
}

TEST(TemplateGalleryLayout, ScrollingToACardMovesAsLittleAsPossible)
{
    TemplateGalleryLayout::Input input;
    input.cardCount = 16;
    const TemplateGalleryLayout top = layoutTemplateGallery({1000, 800}, input);
    EXPECT_EQ(top.scrollShowing(0), 0);
    EXPECT_EQ(top.scrollShowing(1), 0);
    // Card 6 lies below the grid's edge, so its bottom is brought level with the grid's bottom and
    // no further.
    const double down = top.scrollShowing(6);
    EXPECT_NEAR(down, top.cards.at(6).bottom() - top.grid.bottom(), 1e-9);
    input.scroll = down;
    const TemplateGalleryLayout scrolled = layoutTemplateGallery({1000, 800}, input);
    EXPECT_NEAR(scrolled.cards.at(6).bottom(), scrolled.grid.bottom(), 1e-9);
    // The grid's inset of 4 stays above the first row and below the last.
    EXPECT_NEAR(scrolled.scrollShowing(0), 4, 1e-9);
    EXPECT_NEAR(top.scrollShowing(15), top.maxScroll() - 4, 1e-9);
    // A card already in view leaves the scroll as it is.
    EXPECT_NEAR(scrolled.scrollShowing(6), down, 1e-9);
}

TEST(TemplateGalleryRules, AWindowGrowsToTheWantedSizeWithinTheVisibleFrame)
{
    struct Case
    {
        const char *name;
        QRectF frame;
        QSizeF content;
        QRectF visible;
        std::optional<QRectF> grown;
    };
    const QRectF screen(0, 0, 1920, 1050);
    // This is a content size, so a grown frame is 720 + 30 = 750 high. The small window's top edge
    // is at 400 + 530 = 930, which gives y = 930 - 750 = 180. For the one pushed back inside, the
    // same sum gives 340 - 750 = -410, which is raised to 0.
    const QSizeF wanted(960, 720);
    // Frames are in screen coordinates (y up); each has a 30-point title strip above its content.
    const Case cases[] = {
        {"large enough", {100, 100, 960, 750}, {960, 720}, screen, std::nullopt},
        {"larger", {100, 100, 1200, 930}, {1200, 900}, screen, std::nullopt},
        {"small, top-left kept", {100, 400, 630, 530}, {630, 500}, screen, QRectF(100, 180, 960, 750)},
        {"only too narrow", {100, 100, 600, 830}, {600, 800}, screen, QRectF(100, 100, 960, 830)},
        {"pushed back inside", {1500, 10, 400, 330}, {400, 300}, screen, QRectF(960, 0, 960, 750)},
        {"small screen", {0, 0, 500, 430}, {500, 400}, QRectF(0, 0, 800, 600), QRectF(0, 0, 800, 600)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QRectF> grown = Rules::grownWindowFrame(c.frame, c.content, c.visible, wanted);
        ASSERT_EQ(grown.has_value(), c.grown.has_value());
        if (grown) {
            EXPECT_EQ(*grown, *c.grown);
        }
    }
}

TEST_F(GalleryRulesTest, ThePointerTakesTheFocusOnlyWellAfterAKeyMove)
{
    // What the window's Down key leaves.
    state.setTemplateFocusFromKeys(true);
    state.setLastTemplateKeyMove(fake.fakeClock.now());
    state.setTemplateFocus(2);
    // Exactly 0.4 after the key move is still too soon; the pointer wins only past that.
    Rules::hover(state, 5, fake.fakeClock.now().adding(0.4));
    EXPECT_EQ(state.templateFocus(), 2);
    EXPECT_TRUE(state.templateFocusFromKeys());
    Rules::hover(state, 5, fake.fakeClock.now().adding(0.41));
    EXPECT_EQ(state.templateFocus(), 5);
    EXPECT_FALSE(state.templateFocusFromKeys());
}

TEST_F(GalleryRulesTest, ChipsSelectWhileNoQueryIsTyped)
{
    EXPECT_EQ(Rules::chips(), (QStringList {"All", "Design", "Plan", "Team", "Build"}));
    EXPECT_TRUE(Rules::isChipSelected(state, QStringLiteral("All")));
    // A focus other than 0, so that the reset by chooseChip() shows.
    state.setTemplateFocus(3);
    Rules::chooseChip(state, QStringLiteral("Team"));
    EXPECT_EQ(state.templateSection(), QStringLiteral("Team"));
    EXPECT_EQ(state.templateFocus(), 0);
    EXPECT_EQ(state.visibleTemplates(), (QList<T> {T::Brainstorm, T::TeamRoles, T::Retrospective}));
    state.setTemplateQuery(QStringLiteral("m"));
    for (const QString &chip : Rules::chips())
        EXPECT_FALSE(Rules::isChipSelected(state, chip));
    // Choosing a chip ends the typed query too: the whole catalogue is visible again.
    Rules::chooseChip(state, QStringLiteral("All"));
    EXPECT_EQ(state.visibleTemplates(), CanvasTemplate::catalogue());
}
