#pragma once

#include "platform/serial_queue.h"

#include <QThreadPool>
#include <map>
#include <mutex>

class ThreadDispatcher : public Dispatcher
{
public:
    ThreadDispatcher();
    ~ThreadDispatcher() override;

    SerialQueue &serialQueue(const QString &label) override;
    void globalAsync(std::function<void()> block) override;
    // Waits for every block given to globalAsync; an owner calls it while the blocks can still
    // reach the platform they were started under.
    void waitForDone();

private:
    std::mutex m_mutex;
    std::map<QString, std::unique_ptr<SerialQueue>> m_queues;
    // Not Qt's global pool: the raster engine splits a large fill or conversion over that
    // pool and waits for the parts, so a second of picture decoding queued there stalls a frame.
    QThreadPool m_pool;
};
