#pragma once

#include "platform/fake/fake_alerts.h"
#include "platform/fake/memory_defaults.h"
#include "platform/linux/qt_main_queue.h"
#include "platform/linux/system_clock.h"
#include "platform/linux/thread_dispatcher.h"
#include "platform/notification_center.h"
#include "platform/platform.h"

#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace Bench {

// The suite's form of a bench (TAVELKO_BENCH_QUICK=1): its smallest size and one run, which
// shows that it still runs to its end; its figures mean nothing then.
inline bool quick()
{
    return qEnvironmentVariableIntValue("TAVELKO_BENCH_QUICK") == 1;
}

// The full size, or the smallest in the quick form.
template <typename T> T sized(T full, T smallest)
{
    return quick() ? smallest : full;
}

inline int runs(int full)
{
    return sized(full, 1);
}

// Every standard folder in the scratch folder, so a run leaves nothing behind.
inline void useScratchFolders(const QString &scratch)
{
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, (scratch + QLatin1Char('/') + QLatin1String(name)).toUtf8());
}

// An alert a bench meets is part of what it measured: printed, and answered with the first button.
class PrintedAlerts : public FakeAlerts
{
public:
    int runModal(const AlertRequest &alert) override
    {
        std::printf("alert: %s\n", qPrintable(alert.messageText));
        return FakeAlerts::runModal(alert);
    }
};

// Real clock, threads and main queue; defaults in memory and every standard folder in a
// scratch folder, so a run leaves nothing behind.
class BenchPlatform : public Platform
{
public:
    BenchPlatform()
    {
        useScratchFolders(m_scratch.path());
        clock = &m_clock;
        mainQueue = &m_mainQueue;
        dispatcher = &m_dispatcher;
        defaults = &m_defaults;
        notifications = &m_notifications;
        alerts = &m_alerts;
        m_previous = Platform::install(this);
    }
    ~BenchPlatform()
    {
        m_dispatcher.waitForDone();
        Platform::install(m_previous);
    }

    MemoryDefaults &memoryDefaults() { return m_defaults; }
    QString scratch() const { return m_scratch.path(); }

private:
    QTemporaryDir m_scratch;
    SystemClock m_clock;
    QtMainQueue m_mainQueue;
    ThreadDispatcher m_dispatcher;
    MemoryDefaults m_defaults;
    NotificationCenter m_notifications;
    // Answered at once with the first button; an alert a run met is printed with its figures.
    PrintedAlerts m_alerts;
    Platform *m_previous = nullptr;
};

// A 2560 x 1600 picture that compresses about as well as a screenshot of a busy desktop:
// smooth areas with a band of fine detail.
inline QImage screenshotImage()
{
    QImage shot(2560, 1600, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < shot.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(shot.scanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            const int noise = (y > 400 && y < 800) ? int(random.bounded(64)) : 0;
            line[x] = qRgb((x / 10 + noise) & 0xff, (y / 7 + noise) & 0xff, ((x ^ y) / 16) & 0xff);
        }
    }
    return shot;
}

// Milliseconds of one run.
inline double timed(const std::function<void()> &body)
{
    QElapsedTimer timer;
    timer.start();
    body();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Median milliseconds of `runs` runs.
inline double medianMs(int runs, const std::function<void()> &body)
{
    std::vector<double> times;
    for (int i = 0; i < Bench::runs(runs); ++i)
        times.push_back(timed(body));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

inline void report(const char *what, double ms, double baselineMs)
{
    std::printf(
        "%-44s %10.3f ms   baseline %10.3f ms   ratio %6.2f\n", what, ms, baselineMs, ms / baselineMs);
}

inline void report(const char *what, double ms)
{
    std::printf("%-44s %10.3f ms\n", what, ms);
}

// One goal and whether this run met it.
inline void goal(const char *what, bool met)
{
    std::printf("goal: %-52s %s\n", what, met ? "met" : "NOT met");
}

} // namespace Bench
