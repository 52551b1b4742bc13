#pragma once

#include "platform/notification_center.h"
#include "platform/timestamp.h"

#include <functional>
#include <optional>

// Waits once for the next "TavelkoScreenshotCopied": the block runs when it comes within
// 10 s of the catch. A new catch replaces a pending one, so only one observer ever waits.
class ScreenshotCatch
{
public:
    static constexpr double window = 10;

    ScreenshotCatch() = default;
    ~ScreenshotCatch();
    ScreenshotCatch(const ScreenshotCatch &) = delete;
    ScreenshotCatch &operator=(const ScreenshotCatch &) = delete;

    void catchNext(std::function<void()> arrived);
    bool isWaiting() const { return m_waiter.has_value(); }

private:
    void screenshotArrived(Timestamp since, const std::function<void()> &arrived);
    void stopWaiting();

    std::optional<NotificationCenter::Token> m_waiter;
};
