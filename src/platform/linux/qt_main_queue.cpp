/*
 * Runs blocks on the thread of the Qt application object: soon, after a delay, or repeatedly.
 * One-shot work is posted to the application object, so it may come from another thread. A
 * repeating timer is made in the calling thread with the application as its parent, so
 * scheduleRepeating belongs on the application's thread.
 */
#include "platform/linux/qt_main_queue.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <cmath>

namespace {

// Rounds up so that a short delay does not become 0: 0.0004 s gives 1 ms, while a negative delay
// gives 0.
int milliseconds(double seconds)
{
    return static_cast<int>(std::max(0.0, std::ceil(seconds * 1000.0)));
}

class QtRepeatingTimer : public RepeatingTimer
{
public:
    QtRepeatingTimer(double interval, double tolerance, std::function<void()> block)
        : m_interval(interval), m_tolerance(tolerance)
    {
        m_timer = new QTimer(QCoreApplication::instance());
        m_timer->setInterval(milliseconds(interval));
        // A tolerance lets the system group wake-ups, as a coarse timer does.
        m_timer->setTimerType(tolerance > 0 ? Qt::CoarseTimer : Qt::PreciseTimer);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(block));
        m_timer->start();
    }
    ~QtRepeatingTimer() override { invalidate(); }

    void invalidate() override
    {
        if (m_timer) {
            m_timer->stop();
            // deleteLater lets the block invalidate its own timer without deleting the QTimer
            // while its signal is being delivered.
            m_timer->deleteLater();
        }
        m_timer = nullptr;
    }
    double interval() const override { return m_interval; }
    double tolerance() const override { return m_tolerance; }

private:
    // Turns null if the application deletes its children first; invalidate then does nothing.
    QPointer<QTimer> m_timer;
    double m_interval;
    double m_tolerance;
};

} // namespace

void QtMainQueue::async(std::function<void()> block)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(block), Qt::QueuedConnection);
}

void QtMainQueue::asyncAfter(double seconds, WorkItemPtr item)
{
    auto schedule = [seconds, item] {
        QTimer::singleShot(milliseconds(seconds), Qt::PreciseTimer, QCoreApplication::instance(),
                           [item] { item->perform(); });
    };
    // A worker thread may have no event loop to run a timer, so there the timer is started from a
    // posted block.
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        schedule();
    else
        async(schedule);
}

std::unique_ptr<RepeatingTimer> QtMainQueue::scheduleRepeating(double interval, double tolerance,
                                                               std::function<void()> block)
{
    return std::make_unique<QtRepeatingTimer>(interval, tolerance, std::move(block));
}
