#pragma once

#include "platform/serial_queue.h"

#include <QList>
#include <deque>
#include <memory>
#include <vector>

// A serial queue whose blocks wait until the test runs them; sync drains it first.
class FakeSerialQueue : public SerialQueue
{
public:
    explicit FakeSerialQueue(QString label) : m_label(std::move(label)) { }

    QString label() const override { return m_label; }
    void async(std::function<void()> block) override;
    void sync(std::function<void()> block) override;

    // Runs every block queued, including those queued meanwhile; returns how many ran.
    int runAll();
    int pendingCount() const { return static_cast<int>(m_blocks.size()); }
    int syncCount() const { return m_syncCount; }

private:
    QString m_label;
    std::deque<std::function<void()>> m_blocks;
    int m_syncCount = 0;
};

class FakeDispatcher : public Dispatcher
{
public:
    SerialQueue &serialQueue(const QString &label) override;
    void globalAsync(std::function<void()> block) override;

    // The queue of that label, made when needed.
    FakeSerialQueue &queue(const QString &label);
    // Runs every serial and global block until none is left; returns how many ran.
    int runAll();
    int runGlobal();

private:
    std::vector<std::unique_ptr<FakeSerialQueue>> m_queues;
    std::deque<std::function<void()>> m_global;
};
