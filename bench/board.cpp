// Paints a 1440 x 900 board of 5,000 and 10,000 mixed items (pictures from 50 files up to
// 4096 px) at zoom 1 and fitted: pan frames, animated-zoom frames, the first paint and the
// settling after a zoom step, each beside a bare QPainter loop drawing the same laid-out
// rectangles and pre-scaled pictures into the same image. Goals: pan frames within 3x the bare
// loop at the median; pan and animated-zoom frames under 16 ms at the 95th percentile, the
// animated-zoom ones within 12x the bare loop; settling within 1 s with no frame over 16 ms;
// caches under 512 MiB.

#include "bench_support.h"
#include "board_items.h"
#include "canvas/board/board_widget.h"
#include "canvas/board/canvas_view.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/document/canvas_settings.h"
#include "canvas/items/sharp_image.h"
#include "canvas/model/canvas_store.h"
#include "platform/fake/stepped_animation_driver.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <cstdio>

namespace {

constexpr QSize boardSize(1440, 900);
constexpr int frames = 60;

struct Times
{
    std::vector<double> ms;
    double median() const { return at(0.5); }
    double p95() const { return at(0.95); }
    double at(double q) const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size())))];
    }
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// The same laid-out rectangles filled and the pictures, pre-scaled once, drawn plainly.
struct Baseline
{
    QHash<QString, QImage> scaled;

    double frame(
        QImage &target, const QList<CanvasItem> &laidOut, const ViewState &view, const QString &folder)
    {
        for (const CanvasItem &item : laidOut) {
            if (item.imageName && !scaled.contains(*item.imageName)) {
                QImage full(QDir(folder).filePath(*item.imageName));
                scaled.insert(*item.imageName, full.scaled(int(item.width), int(item.height)));
            }
        }
        return Bench::timed([&] {
            QPainter painter(&target);
            painter.fillRect(target.rect(), Qt::black);
            for (const CanvasItem &item : laidOut) {
                const QRectF r = view.toView(item.rect());
                if (!r.intersects(QRectF(target.rect())))
                    continue;
                if (item.imageName)
                    painter.drawImage(r, scaled.value(*item.imageName));
                else
                    painter.fillRect(r, QColor(60, 60, 70));
            }
        });
    }
};

// Kept out of line so that a profiler can collect just the frames
// (valgrind --tool=callgrind --toggle-collect='*panFrame*').
[[gnu::noinline]] void panFrame(BoardWidget &board, QImage &image)
{
    board.runUpdate();
    board.render(&image);
}

[[gnu::noinline]] void animatedZoomFrame(BoardWidget &board, QImage &image)
{
    board.render(&image);
}

void waitForPictures(BoardWidget &board)
{
    QElapsedTimer timer;
    timer.start();
    qsizetype last = -1;
    while (timer.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const qsizetype cost = board.pictures().totalCost();
        if (cost == last && cost > 0)
            break;
        last = cost;
    }
}

void run(int count, const QString &folder, const QList<QString> &pictures, bool fitted)
{
    CanvasStore store(folder);
    store.isScratch = true;
    CanvasViewport viewport;
    viewport.setStore(&store);
    CanvasSettings settings;
    CanvasView view(&store, &settings, &viewport, {}, {});
    view.resize(boardSize);
    BoardWidget &board = *view.board();
    store.setItems(Bench::mixedItems(count, pictures));
    if (fitted)
        viewport.zoom(0.2, QPointF(0, 0));
    board.runUpdate();
    QImage image(boardSize, QImage::Format_ARGB32_Premultiplied);
    Baseline baseline;

    std::printf("\n%d items, %s\n", count, fitted ? "fitted (zoom 0.2)" : "zoom 1");
    const double first = Bench::timed([&] { board.render(&image); });
    const double firstBase = baseline.frame(image, board.laidOut(), viewport.view(), folder);
    Bench::report("first paint", first, firstBase);
    waitForPictures(board);
    // Settled before panning: the frames that finish the first paint are not pan frames.
    for (int i = 0; i < 200 && board.pendingRenderings() > 0; ++i)
        board.render(&image);

    Times pan;
    Times panBase;
    int panRebuilds = 0;
    const int shiftedBefore = board.shiftedFrames();
    for (int i = 0; i < frames; ++i) {
        board.resetRebuildCount();
        viewport.setPan(viewport.pan() + QSizeF(-8, 0));
        pan.ms.push_back(Bench::timed([&] { panFrame(board, image); }));
        panRebuilds += board.rebuildCount();
        panBase.ms.push_back(baseline.frame(image, board.laidOut(), viewport.view(), folder));
    }
    std::printf(
        "pan frames that moved the kept board: %d of %d\n", board.shiftedFrames() - shiftedBefore, frames);
    Bench::report("pan frame, median", pan.median(), panBase.median());
    Bench::report("pan frame, 95th percentile", pan.p95(), panBase.p95());
    Bench::goal("pan frame median within 3x", pan.median() <= 3 * panBase.median());
    Bench::goal("pan frame 95th percentile under 16 ms", pan.p95() <= 16);

    board.resetRebuildCount();
    viewport.zoom(viewport.zoom() * 1.25, QPointF(720, 450));
    board.runUpdate();
    const int zoomRebuilds = board.rebuildCount();
    Times settle;
    const double settling = Bench::timed([&] {
        for (int i = 0; i < 200; ++i) {
            settle.ms.push_back(Bench::timed([&] { board.render(&image); }));
            if (board.pendingRenderings() == 0)
                break;
        }
    });
    Bench::report("settling after a zoom step", settling);
    Bench::report("settling, slowest frame", settle.max());
    Bench::goal("settling within 1 s, no frame over 16 ms", settling <= 1000 && settle.max() <= 16);

    board.resetRebuildCount();
    store.select(board.laidOut().first().id);
    board.runUpdate();
    const int selectRebuilds = board.rebuildCount();
    // The selection shows at once, before any zoom: its first paint is the selection's frame.
    Bench::report("frame after a selection", Bench::timed([&] { board.render(&image); }));

    {
        SteppedAnimationDriver driver;
        Times animated;
        Times animatedBase;
        viewport.reveal(QRectF(count / 100 * 130, 0, 10, 10));
        viewport.fitToContent();
        board.runUpdate();
        for (int i = 0; i < 18; ++i) {
            driver.step(16);
            animated.ms.push_back(Bench::timed([&] { animatedZoomFrame(board, image); }));
            animatedBase.ms.push_back(baseline.frame(image, board.laidOut(), board.drawnView(), folder));
        }
        Bench::report("animated-zoom frame, median", animated.median(), animatedBase.median());
        Bench::report("animated-zoom frame, 95th percentile", animated.p95(), animatedBase.p95());
        Bench::goal("animated-zoom 95th percentile under 16 ms, within 12x",
            animated.p95() <= 16 && animated.p95() <= 12 * animatedBase.p95());
    }
    std::printf("rebuilds: pan step %.1f, zoom step %d, a selection %d\n", double(panRebuilds) / frames,
        zoomRebuilds, selectRebuilds);
    std::printf("caches' peak: renderings %.1f MiB, pictures %.1f MiB\n",
        double(board.peakCacheCost()) / 1048576, double(board.pictures().peakCost()) / 1048576);
    Bench::goal(
        "caches under 512 MiB", board.peakCacheCost() + board.pictures().peakCost() < 512 * 1048576LL);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // After the application, so that the decodes still running end while it stands.
    Bench::BenchPlatform platform;
    const QString folder = platform.scratch() + QStringLiteral("/canvas");
    QDir().mkpath(folder);
    const QList<QString> pictures = Bench::writePictures(folder);
    // Counts to run may be named on the command line (for profiling one case).
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.append(QByteArray(argv[i]).toInt());
    if (counts.isEmpty())
        counts = Bench::quick() ? QList<int> {5000} : QList<int> {5000, 10000};
    for (const int count : std::as_const(counts)) {
        run(count, folder, pictures, false);
        run(count, folder, pictures, true);
    }
    return 0;
}
