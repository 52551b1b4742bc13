/*
 * Pins down what the canvas shortcut decides to do and how the wait for a screenshot ends, without
 * AppState or windows. The decision depends on the history items, the time, whether the target
 * canvas holds an entry and whether a canvas is in front, so a table of cases covers it.
 * ScreenshotCatch runs on the fake clock and notification centre: catchNext() puts up an observer,
 * which goes with the first notice or after ten seconds.
 */
#include "app/canvas_shortcut.h"
#include "history/screenshot_catch.h"
#include "history/screenshot_watcher.h"
#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>

namespace {

// A fixed time shared by entry() and the calls under test, so that ages come out exact.
const Timestamp now {900000000};

ClipItem entry(ClipKind kind, std::optional<QString> source, double age)
{
    ClipItem item;
    item.id = QUuid::createUuid();
    item.kind = kind;
    item.sourceApp = std::move(source);
    // A negative age dates the entry ahead of now: -30 puts it 30 s in the future.
    item.date = now.adding(-age);
    return item;
}

CanvasShortcut::TargetHolds holds(std::optional<bool> answer)
{
    // The same answer for whatever id is asked about; an empty answer stands for there being no
    // canvas yet.
    return [answer](const QUuid &) { return answer; };
}

} // namespace

TEST(CanvasShortcut, DecisionTree)
{
    using CanvasShortcut::Step;
    const QString screenshot = ScreenshotWatcher::sourceName;
    struct Case
    {
        const char *name;
        QList<ClipItem> items;
        std::optional<bool> targetHolds;
        bool canvasInFront;
        Step expected;
    };
    // The newest entry decides. A screenshot under 120 s old that the target does not hold is
    // added, even with the canvas in front: 119 passes, 120 does not, and a date ahead counts as
    // fresh. In the other cases a canvas in front is hidden, and one that is not is shown with a
    // catch.
    const Case cases[] = {
        {"screenshot 119 s old", {entry(ClipKind::Image, screenshot, 119)}, false, true, Step::AddNewest},
        {"screenshot 120 s old", {entry(ClipKind::Image, screenshot, 120)}, false, false, Step::ShowAndCatch},
        {"screenshot dated ahead", {entry(ClipKind::Image, screenshot, -30)}, false, false, Step::AddNewest},
        {"no canvas yet", {entry(ClipKind::Image, screenshot, 5)}, std::nullopt, false, Step::AddNewest},
        {"canvas holds it and is in front", {entry(ClipKind::Image, screenshot, 5)}, true, true,
            Step::HideCanvases},
        {"canvas holds it, not in front", {entry(ClipKind::Image, screenshot, 5)}, true, false,
            Step::ShowAndCatch},
        {"picture of another application", {entry(ClipKind::Image, QStringLiteral("Viewer"), 5)}, false, true,
            Step::HideCanvases},
        {"source named otherwise", {entry(ClipKind::Image, QStringLiteral("screenshot"), 5)}, false, false,
            Step::ShowAndCatch},
        {"newest is text", {entry(ClipKind::Text, screenshot, 5), entry(ClipKind::Image, screenshot, 6)},
            false, false, Step::ShowAndCatch},
        {"empty history", {}, false, true, Step::HideCanvases},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CanvasShortcut::step(c.items, now, holds(c.targetHolds), c.canvasInFront), c.expected)
            << c.name;
}

TEST(CanvasShortcut, CaughtPictureOfAnySourceUnlessTheCanvasHoldsIt)
{
    // At 500 s the picture is far past the shortcut's age limit, which does not apply to a caught
    // picture.
    const ClipItem picture = entry(ClipKind::Image, QStringLiteral("Viewer"), 500);
    EXPECT_EQ(CanvasShortcut::caughtPicture({picture}, holds(false)), picture);
    EXPECT_EQ(CanvasShortcut::caughtPicture({picture}, holds(std::nullopt)), picture);
    EXPECT_EQ(CanvasShortcut::caughtPicture({picture}, holds(true)), std::nullopt);
    // Nothing is taken when the newest entry is no picture, although the one behind it would do.
    EXPECT_EQ(CanvasShortcut::caughtPicture({entry(ClipKind::File, std::nullopt, 0), picture}, holds(false)),
        std::nullopt);
    EXPECT_EQ(CanvasShortcut::caughtPicture({}, holds(false)), std::nullopt);
}

TEST(ScreenshotCatch, WaitsOnceForTenSeconds)
{
    FakePlatform fake;
    const auto announce = [&fake] { fake.notificationCenter.post(Notifications::screenshotCopied); };
    struct Case
    {
        double after;
        bool runs;
    };
    // 9.9 s is still inside the wait and 10 s is already outside. Each round has its own catch, so
    // nothing carries over.
    for (const Case &c : {Case {0, true}, Case {9.9, true}, Case {10, false}, Case {11, false}}) {
        ScreenshotCatch screenshotCatch;
        int arrived = 0;
        screenshotCatch.catchNext([&arrived] { ++arrived; });
        fake.advance(c.after);
        announce();
        EXPECT_EQ(arrived, c.runs ? 1 : 0) << c.after;
        // Whatever happened, the catch is over.
        EXPECT_FALSE(screenshotCatch.isWaiting());
        EXPECT_EQ(fake.notificationCenter.observerCount(Notifications::screenshotCopied), 0);
        // A second notice must change nothing: a catch that ran once does not run again.
        announce();
        EXPECT_EQ(arrived, c.runs ? 1 : 0) << c.after;
    }
}

TEST(ScreenshotCatch, ADoublePressLeavesOneObserver)
{
    FakePlatform fake;
    ScreenshotCatch screenshotCatch;
    int first = 0;
    int second = 0;
    screenshotCatch.catchNext([&first] { ++first; });
    fake.advance(8);
    screenshotCatch.catchNext([&second] { ++second; });
    // The second call replaces the first observer instead of adding to it.
    EXPECT_EQ(fake.notificationCenter.observerCount(Notifications::screenshotCopied), 1);
    // The window runs from the second press.
    fake.advance(8);
    // This is 16 s after the first press but 8 s after the second, so the catch still runs, with
    // the second callback alone.
    fake.notificationCenter.post(Notifications::screenshotCopied);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}
