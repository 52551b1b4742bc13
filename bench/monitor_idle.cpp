// What the running monitor costs while nobody copies: the poll must stay a counter check.
#include "bench_support.h"
#include "history/clipboard_monitor.h"
#include "history/history_store.h"
#include "platform/fake/fake_power_events.h"
#include "platform/fake/fake_workspace.h"
#include "platform/linux/qt_pasteboard.h"

#include <QGuiApplication>
#include <QTimer>
#include <sys/resource.h>

namespace {
double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    Bench::BenchPlatform bench;
    QtPasteboard pasteboard;
    FakeWorkspace workspace;
    FakePowerEvents power;
    bench.pasteboard = &pasteboard;
    bench.workspace = &workspace;
    bench.power = &power;

    HistoryStore store;
    ClipboardMonitor monitor(store);
    monitor.start();
    constexpr int seconds = 20;
    const double before = cpuSeconds();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    QGuiApplication::exec();
    const double used = cpuSeconds() - before;
    std::printf("idle monitor on the %s clipboard: %.3f s of CPU in %d s = %.3f %% of one core\n",
        qPrintable(QGuiApplication::platformName()), used, seconds, 100.0 * used / seconds);
    return 0;
}
