// The main thread's share of picking a screenshot from the history (writing it to the
// clipboard) and of placing one on a canvas, beside what the same steps cost when every
// encoding and decoding runs at once on the main thread. Goal: under 16 ms each.
#include "bench_support.h"
#include "canvas/model/canvas_store.h"
#include "history/history_store.h"
#include "history/picture_source.h"
#include "history/png_normalizer.h"
#include "platform/fake/fake_platform.h"
#include "platform/linux/qt_main_queue.h"
#include "platform/linux/qt_pasteboard.h"
#include "platform/linux/system_clock.h"
#include "platform/linux/thread_dispatcher.h"
#include "platform/undo_manager.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int runs = 10;

double medianMs(const std::function<void()> &body)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        body();
        times.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char *what, double ms, double baselineMs)
{
    std::printf(
        "%-52s %9.2f ms   all at once %9.2f ms   ratio %5.2f\n", what, ms, baselineMs, ms / baselineMs);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir scratch;
    Bench::useScratchFolders(scratch.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    FakePlatform fake;
    SystemClock clock;
    QtMainQueue mainQueue;
    ThreadDispatcher dispatcher;
    QtPasteboard pasteboard;
    fake.clock = &clock;
    fake.mainQueue = &mainQueue;
    fake.dispatcher = &dispatcher;
    fake.pasteboard = &pasteboard;

    const QByteArray png = encodePNG(Bench::screenshotImage());
    std::printf("a 2560 x 1600 screenshot, %.1f MB as PNG\n", png.size() / 1e6);

    // Picking: the history writes the picture to the clipboard.
    HistoryStore store;
    QDir().mkpath(store.imagesFolder());
    ClipItem item;
    item.id = QUuid::createUuid();
    item.kind = ClipKind::Image;
    item.imageName = QStringLiteral("6F1C2A57-8B9D-4E3F-A1B2-C3D4E5F60718.png");
    QFile file(store.imagesFolder() + QLatin1Char('/') + *item.imageName);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
        return 1;
    file.close();
    const double pick = medianMs([&] { store.writeToPasteboard(item); });
    const double pickAtOnce = medianMs([&] {
        pasteboard.clearContents();
        pasteboard.setData(png, PasteboardType::png);
        pasteboard.setData(tiffData(png), PasteboardType::tiff);
    });
    report("pick: clipboard written", pick, pickAtOnce);
    const double asked = medianMs([&] {
        store.writeToPasteboard(item);
        QGuiApplication::clipboard()->mimeData()->data(PasteboardType::tiff);
    });
    std::printf("%-52s %9.2f ms   (only when a program asks for TIFF)\n",
        "a program asking for the TIFF form", asked);

    // Placing on a canvas: the main thread reads the header; decoding runs on a worker.
    CanvasStore canvas(scratch.path() + QStringLiteral("/canvas"));
    UndoManager undo;
    canvas.setUndoManager(&undo);
    const QRectF view(0, 0, 1200, 800);
    const double call = medianMs([&] { canvas.addPicture(png, std::nullopt, view); });
    const QDeadlineTimer deadline(60000);
    while (canvas.items().size() < runs && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double land = medianMs([&] { canvas.placePicture(png, std::nullopt, view); });
    const double placeAtOnce = medianMs([&] {
        PictureSource::fromData(png)->decode(PictureSource::maxDecodedSide);
        canvas.placePicture(png, std::nullopt, view);
    });
    report("place: the call", call, placeAtOnce);
    report("place: landing on the main thread", land, placeAtOnce);
    std::printf("goal: under 16 ms each on the main thread\n");
    return 0;
}
