#pragma once

#include "platform/main_queue.h"

// The main queue on the Qt event loop of the application object.
class QtMainQueue : public MainQueue
{
public:
    void async(std::function<void()> block) override;
    void asyncAfter(double seconds, WorkItemPtr item) override;
    std::unique_ptr<RepeatingTimer> scheduleRepeating(double interval, double tolerance,
                                                      std::function<void()> block) override;
};
