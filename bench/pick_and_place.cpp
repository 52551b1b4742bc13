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
#include <vector>

namespace {

const int runs = Bench::runs(10);

double medianMs(const std::function<void()> &body)
{
    return Bench::medianMs(runs, body);
}

// The longest the main thread went without a turn from the call until the canvas holds `count`
// items, the call included.
double longestTurnMs(const CanvasStore &canvas, qsizetype count, const std::function<void()> &call)
{
    double longest = Bench::timed(call);
    const QDeadlineTimer deadline(60000);
    while (canvas.items().size() < count && !deadline.hasExpired())
        longest = std::max(longest, Bench::timed([] { QCoreApplication::processEvents(); }));
    return longest;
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
    Bench::report("pick: clipboard written", pick, pickAtOnce);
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
    Bench::report("place: the call", call, placeAtOnce);
    Bench::report("place: landing on the main thread", land, placeAtOnce);

    // Placing a picture picked from the history, which starts from the history's own file (in a
    // folder of its own: the store above sweeps files it holds no entry for).
    const QString images = scratch.filePath(QStringLiteral("history-images"));
    QDir().mkpath(images);
    QFile historyFile(images + QLatin1Char('/') + *item.imageName);
    if (!historyFile.open(QIODevice::WriteOnly) || historyFile.write(png) != png.size())
        return 1;
    historyFile.close();
    std::vector<double> turns;
    for (int i = 0; i < runs; ++i) {
        const qsizetype count = canvas.items().size() + 1;
        turns.push_back(longestTurnMs(canvas, count, [&] { canvas.addClip(item, images, view); }));
    }
    std::sort(turns.begin(), turns.end());
    Bench::report("place from the history: longest main-thread turn", turns[turns.size() / 2], placeAtOnce);
    std::printf("goal: under 16 ms each on the main thread\n");
    return 0;
}
