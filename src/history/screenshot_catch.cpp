/*
 * Keeps at most one observer token: arming stores it with its start time, and a notification, a
 * new arming or destruction gives it back.
 */
#include "history/screenshot_catch.h"

#include "platform/clock.h"
#include "platform/platform.h"

ScreenshotCatch::~ScreenshotCatch()
{
    // The observer's lambda captures this, so it must not outlive the object.
    stopWaiting();
}

void ScreenshotCatch::catchNext(std::function<void()> arrived)
{
    stopWaiting();
    const Timestamp start = platform().clock->now();
    m_waiter = platform().notifications->addObserver(Notifications::screenshotCopied,
        [this, start, arrived = std::move(arrived)] { screenshotArrived(start, arrived); });
}

void ScreenshotCatch::screenshotArrived(Timestamp since, const std::function<void()> &arrived)
{
    // One-shot whatever happens next; the block is copied out before its observer goes.
    const std::function<void()> block = arrived;
    stopWaiting();
    // Time is checked only on arrival, so isWaiting() stays true past the window until a
    // notification comes.
    if (platform().clock->now().since(since) < window)
        block();
}

void ScreenshotCatch::stopWaiting()
{
    if (m_waiter)
        platform().notifications->removeObserver(*m_waiter);
    m_waiter.reset();
}
