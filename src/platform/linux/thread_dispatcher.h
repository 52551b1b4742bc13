#pragma once

#include "platform/serial_queue.h"

#include <map>
#include <mutex>

class ThreadDispatcher : public Dispatcher
{
public:
    SerialQueue &serialQueue(const QString &label) override;
    void globalAsync(std::function<void()> block) override;

private:
    std::mutex m_mutex;
    std::map<QString, std::unique_ptr<SerialQueue>> m_queues;
};
