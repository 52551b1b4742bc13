/*
 * Pins down how an OverlayState decides which overlays the board shows, where they sit and how
 * long they fade. The functions under test take plain values, so no board or window is built, and
 * states start from the defaults with a few fields switched on. presentOverlays turns one state
 * into a list of slots; overlayFade compares a state before with one after and gives a duration or
 * nothing. Animations announced by the viewport come in as an extra argument and take a path that
 * reduced motion does not silence.
 */
#include "canvas/board/overlay_table.h"

#include <gtest/gtest.h>

namespace {

// Keeps the order of the slots, so a comparison covers their order as well as their presence. The
// expected lists hold the enum's numeric values: renumbering OverlaySlot changes them.
QList<int> numbers(const QList<OverlaySlot> &slots)
{
    QList<int> result;
    for (const OverlaySlot slot : slots)
        result.append(int(slot));
    return result;
}

} // namespace

TEST(OverlayTableTest, SixteenConditions)
{
    struct Case
    {
        const char *name;
        OverlayState state;
        QList<int> present;
    };
    OverlayState idle;
    OverlayState drawing;
    drawing.drawing = true;
    // The selection adds nothing while drawing: 5 and 8, which the case with two selected gains
    // over idle, are not in this list.
    drawing.selectedCount = 3;
    OverlayState focusDrawing = drawing;
    focusDrawing.focus = true;
    OverlayState presenting;
    presenting.presenting = true;
    presenting.focus = true;
    presenting.peeking = true;
    presenting.zoomedImage = true;
    OverlayState selecting;
    selecting.selectedCount = 2;
    selecting.zoomedImage = true;
    OverlayState modes;
    modes.addingLink = true;
    modes.notice = true;
    modes.exporting = true;
    modes.showingFocusHint = true;
    modes.showingShare = true;
    modes.showingTemplates = true;
    OverlayState notice;
    notice.notice = true;
    const QList<Case> cases {
        {"idle", idle, {2, 4}},
        {"drawing", drawing, {1, 2, 3, 4}},
        {"drawing in focus mode", focusDrawing, {1, 13}},
        {"presenting", presenting, {7, 11, 13, 14}},
        {"two selected, a picture zoomed", selecting, {2, 4, 5, 8}},
        // The notice waits under the export pill.
        {"cards and pills", modes, {2, 4, 6, 10, 12, 15, 16}},
        {"a notice", notice, {2, 4, 9}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(numbers(presentOverlays(c.state)), c.present) << c.name;
}

TEST(OverlayTableTest, Alignments)
{
    EXPECT_EQ(overlayAlignment(OverlaySlot::ZoomPill), Qt::AlignBottom | Qt::AlignRight);
    EXPECT_EQ(overlayAlignment(OverlaySlot::ToolsPill), Qt::AlignBottom | Qt::AlignLeft);
    EXPECT_EQ(overlayAlignment(OverlaySlot::DrawBar), Qt::AlignBottom | Qt::AlignHCenter);
    EXPECT_EQ(overlayAlignment(OverlaySlot::Notice), Qt::AlignTop | Qt::AlignHCenter);
    EXPECT_EQ(overlayAlignment(OverlaySlot::ShowControls), Qt::AlignTop | Qt::AlignRight);
    EXPECT_EQ(overlayAlignment(OverlaySlot::TemplateGallery), Qt::AlignCenter);
}

// One change can flip several keys at once, and each slot takes the duration of one of them: from
// the defaults to hintAndFocus the zoom pill fades in 0.3, with focus alone in 0.2. The drag area
// takes 0.15 when peeking changes too, and none when focus changes alone.
TEST(OverlayTableTest, TheInnermostChangedKeyFadesAndReduceMotionNone)
{
    OverlayState before;
    OverlayState hintAndFocus;
    hintAndFocus.showingFocusHint = true;
    hintAndFocus.focus = true;
    hintAndFocus.peeking = true;
    struct Case
    {
        OverlaySlot slot;
        OverlayState after;
        std::optional<double> duration;
    };
    OverlayState focusOnly;
    focusOnly.focus = true;
    OverlayState peekOnly;
    peekOnly.peeking = true;
    OverlayState noticeOnly;
    noticeOnly.notice = true;
    const QList<Case> cases {
        {OverlaySlot::ZoomPill, hintAndFocus, 0.3},
        {OverlaySlot::FocusHint, hintAndFocus, 0.3},
        {OverlaySlot::WindowDragArea, hintAndFocus, 0.15},
        {OverlaySlot::ShowControls, hintAndFocus, 0.15},
        {OverlaySlot::ZoomPill, focusOnly, 0.2},
        {OverlaySlot::WindowDragArea, focusOnly, std::nullopt},
        {OverlaySlot::ShowControls, peekOnly, 0.15},
        {OverlaySlot::ShareDropdown, hintAndFocus, std::nullopt},
        {OverlaySlot::TemplateGallery, peekOnly, std::nullopt},
        {OverlaySlot::Notice, noticeOnly, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto fade = overlayFade(c.slot, before, c.after, false);
        EXPECT_EQ(fade.has_value(), c.duration.has_value()) << int(c.slot);
        // EXPECT_EQ does not end the test on a mismatch, so both optionals are checked before they
        // are read.
        if (fade && c.duration) {
            EXPECT_DOUBLE_EQ(fade->duration, *c.duration) << int(c.slot);
        }
        EXPECT_FALSE(overlayFade(c.slot, before, c.after, true).has_value());
    }
}

TEST(OverlayTableTest, TheNoticeLeavesAsTheViewportAnnounced)
{
    // An export ends in the same change: only the notice takes the announced fade.
    OverlayState shown;
    shown.notice = true;
    shown.exporting = true;
    const OverlayState gone;
    const ViewportAnimation noticeFade {
        ViewportAnimation::Subject::Notice, ViewportAnimation::Curve::Standard, 0.35};
    const ViewportAnimation viewMove {
        ViewportAnimation::Subject::View, ViewportAnimation::Curve::EaseInOut, 0.3};
    for (const bool reduceMotion : {false, true}) {
        // viewMove stands first in the list, so the notice must pick its fade by subject and not
        // by position.
        EXPECT_EQ(overlayFade(OverlaySlot::Notice, shown, gone, reduceMotion, {viewMove, noticeFade}),
            OverlayFade {0.35});
        EXPECT_FALSE(overlayFade(OverlaySlot::Notice, shown, gone, reduceMotion, {viewMove}));
        EXPECT_FALSE(overlayFade(OverlaySlot::Exporting, shown, gone, reduceMotion, {noticeFade}));
    }
}
