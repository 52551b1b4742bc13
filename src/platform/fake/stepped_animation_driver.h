#pragma once

#include <QAbstractAnimation>
#include <QCoreApplication>

// Drives every animation by hand while it exists, so that tests and benchmarks see exact
// moments of an ease instead of waiting on real time.
class SteppedAnimationDriver : public QAnimationDriver
{
public:
    SteppedAnimationDriver() { install(); }
    ~SteppedAnimationDriver() override { uninstall(); }

    void step(qint64 ms)
    {
        // Animations started since the last step join the timer first.
        QCoreApplication::processEvents();
        m_elapsed += ms;
        advance();
    }
    qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
};
