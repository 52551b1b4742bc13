#include "history/ordered_pool.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

class SharedThreads : public QThreadPool
{
public:
    SharedThreads() { setMaxThreadCount(OrderedPool::threads()); }
};

QThreadPool &sharedPool()
{
    // Idle threads end by themselves; a job is never running when the process ends.
    static SharedThreads pool;
    return pool;
}

} // namespace

OrderedPool::OrderedPool()
    // Twice the threads: a thread that ends a job finds the next one waiting.
    : m_most(size_t(2 * threads()))
{
}

OrderedPool::~OrderedPool()
{
    for (Running &running : m_running)
        running.done.waitForFinished();
}

int OrderedPool::threads()
{
    return std::max(1, QThread::idealThreadCount());
}

void OrderedPool::add(std::function<void()> job, std::function<void()> end)
{
    while (m_running.size() >= m_most)
        endOldest();
    m_running.push_back({QtConcurrent::run(&sharedPool(), std::move(job)), std::move(end)});
}

void OrderedPool::finish()
{
    while (!m_running.empty())
        endOldest();
}

void OrderedPool::endOldest()
{
    Running oldest = std::move(m_running.front());
    m_running.pop_front();
    oldest.done.waitForFinished();
    if (oldest.end)
        oldest.end();
}
