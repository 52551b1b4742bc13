#pragma once

#include "platform/word_embedding.h"

#include <QHash>
#include <QPair>
#include <atomic>
#include <condition_variable>
#include <mutex>

// An embedding answering from a table (2 for pairs it does not hold), either way round. It
// counts loads and lookups, and a test can hold its loading to make callers meet there.
class FakeWordEmbedding : public WordEmbedding
{
public:
    // Like the Linux backend, none until a test says otherwise.
    bool available = false;

    void setDistance(const QString &a, const QString &b, double distance)
    {
        m_table.insert({a, b}, distance);
    }

    bool load() override
    {
        ++m_loads;
        std::unique_lock lock(m_mutex);
        m_loading = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_held; });
        return available;
    }
    double distance(const QString &a, const QString &b) const override
    {
        ++m_lookups;
        return m_table.value({a, b}, m_table.value({b, a}, 2.0));
    }

    void holdLoading()
    {
        std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void releaseLoading()
    {
        std::lock_guard lock(m_mutex);
        m_held = false;
        m_changed.notify_all();
    }
    // Waits until some caller is inside load().
    void waitForLoading()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_loading; });
    }

    int loads() const { return m_loads; }
    int lookups() const { return m_lookups; }

private:
    QHash<QPair<QString, QString>, double> m_table;
    std::atomic<int> m_loads = 0;
    mutable std::atomic<int> m_lookups = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_loading = false;
};
