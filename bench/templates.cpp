// The template previews and the gallery: (1) the preview job for all sixteen templates against
// the renderer alone on the same items, goal within 1.3x; (2) one browse step at 960 × 720 (the
// wheel moves the grid and the window repaints what the step changed) with the pictures cached,
// goal within 2x a bare loop drawing the same card pictures: in a shown window whose canvas holds
// 5,000 items, painted by Qt's own backing store as the user sees it, beside the whole gallery
// frame that opening or resizing paints; (3) the main thread's turns
// while the gallery opens over a full cache, goal each under 16 ms, beside bare reads of the
// sixteen files.

#include "bench_support.h"
#include "board_items.h"
#include "canvas/board/board_widget.h"
#include "canvas/board/canvas_view.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/document/canvas_settings.h"
#include "canvas/document/canvas_window.h"
#include "canvas/items/sharp_image.h"
#include "canvas/model/canvas_store.h"
#include "canvas/templates/template_gallery.h"
#include "canvas/templates/template_gallery_rules.h"
#include "canvas/templates/template_previews.h"
#include "canvas/templates/template_search.h"
#include "platform/file_utils.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <memory>

namespace {

const int runs = Bench::runs(5);

QString cacheFile(const QString &folder, CanvasTemplate tpl)
{
    return QDir(folder).filePath(tpl.caseName() + QStringLiteral(".png"));
}

void writeCache(const QString &folder)
{
    QDir().mkpath(folder);
    for (const CanvasTemplate tpl : CanvasTemplate::allCases())
        FileUtils::writeAtomically(cacheFile(folder, tpl), TemplatePreviews::renderPNG(tpl));
}

void previewJob(const QString &scratch)
{
    const QString folder = scratch + QStringLiteral("/job");
    QDir().mkpath(folder);
    const double job = Bench::medianMs(runs, [&] {
        for (const CanvasTemplate tpl : CanvasTemplate::allCases())
            FileUtils::writeAtomically(cacheFile(folder, tpl), TemplatePreviews::renderPNG(tpl));
    });
    std::vector<std::unique_ptr<CanvasStore>> stores;
    for (const CanvasTemplate tpl : CanvasTemplate::allCases()) {
        stores.push_back(std::make_unique<CanvasStore>(scratch + QStringLiteral("/store-") + tpl.caseName()));
        stores.back()->isScratch = true;
        stores.back()->applyTemplate(tpl, QRectF(-640, -400, 1280, 800));
    }
    // Each job decodes the pictures afresh, so the renderer does too.
    const double renderer = Bench::medianMs(runs, [&] {
        for (const auto &store : stores) {
            store->fullImages().clear();
            store->images().clear();
            store->previewPNG(std::nullopt, std::nullopt, TemplatePreviews::longSide);
        }
    });
    Bench::report("preview job, sixteen templates", job, renderer);
}

bool waitForPictures(const TemplatePreviews &previews)
{
    QElapsedTimer waited;
    waited.start();
    while (previews.images().size() < CanvasTemplate::allCases().size() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return previews.images().size() == CanvasTemplate::allCases().size();
}

// The gallery over a 960 x 720 window, following its viewport as the canvas does.
struct ShownGallery
{
    explicit ShownGallery(TemplatePreviews &previews)
        : gallery(new TemplateGallery(viewport, previews))
    {
        window.resize(960, 720);
        gallery->showOver(&window);
        QObject::connect(&viewport, &CanvasViewport::changed, gallery, &TemplateGallery::refresh);
    }
    CanvasViewport viewport;
    QWidget window;
    TemplateGallery *gallery;
};

// A notch of the wheel at a point of the widget.
void wheelNotch(QWidget *target, QPointF at, double notch)
{
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, int(notch)), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &wheel);
}

QPointF gridCentre(const TemplateGallery *gallery)
{
    return gallery->currentLayout().windowRect(gallery->currentLayout().grid).center();
}

// Counts the paints a widget is asked for.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

bool settle(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Kept out of line so that a profiler can collect just the steps
// (valgrind --tool=callgrind --toggle-collect='*windowBrowseStep*').
[[gnu::noinline]] void windowBrowseStep(QWidget *under, QPointF at, double notch)
{
    wheelNotch(under, at, notch);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

// A canvas window's content, the board holding `count` items, with the gallery over it as the
// canvas window lays it.
struct CanvasWithGallery
{
    CanvasWithGallery(const QString &folder, int count, TemplatePreviews &previews)
        : store(folder)
    {
        store.isScratch = true;
        viewport.setStore(&store);
        window.resize(960, 720);
        view = new CanvasView(&store, &settings, &viewport, {}, {}, &window);
        view->setGeometry(window.rect());
        view->setOverlay(OverlaySlot::TemplateGallery,
            {[&previews](CanvasView &shown) { return CanvasWindow::templateGallery(shown, previews); }, {}});
        store.setItems(Bench::mixedItems(count, Bench::writePictures(folder)));
    }
    TemplateGallery *gallery() const
    {
        return qobject_cast<TemplateGallery *>(view->overlay(OverlaySlot::TemplateGallery));
    }

    CanvasStore store;
    CanvasViewport viewport;
    CanvasSettings settings;
    QWidget window;
    CanvasView *view = nullptr;
};

// The step the user waits on: the wheel notch and the shown window's repaint of what it changed,
// through the window's backing store, over the board of a canvas of 5,000 items.
std::optional<double> windowStep(
    const QString &scratch, TemplatePreviews &previews, bool fitted, int &boardPaints)
{
    const QString folder = scratch + (fitted ? QStringLiteral("/fitted") : QStringLiteral("/canvas"));
    QDir().mkpath(folder);
    CanvasWithGallery canvas(folder, 5000, previews);
    if (fitted)
        canvas.viewport.zoom(0.2, QPointF(0, 0));
    canvas.window.show();
    BoardWidget &board = *canvas.view->board();
    // The board settled first: its pictures read and every rendering made.
    int stillFrames = 0;
    qsizetype cost = -1;
    if (!settle([&] {
            const bool still = board.pendingRenderings() == 0 && board.pictures().totalCost() == cost;
            cost = board.pictures().totalCost();
            stillFrames = still ? stillFrames + 1 : 0;
            return stillFrames > 10 && cost > 0;
        })) {
        std::printf("browse step in a window: the board did not settle\n");
        return std::nullopt;
    }
    TemplateGalleryRules::open(canvas.viewport);
    TemplateGallery *gallery = nullptr;
    if (!settle([&] {
            gallery = canvas.gallery();
            return gallery && gallery->isVisible() && !gallery->graphicsEffect();
        })) {
        std::printf("browse step in a window: the gallery did not open\n");
        return std::nullopt;
    }
    QCoreApplication::processEvents();
    const PaintCounter counter(&board);
    // Delivered to the widget under the pointer, as the windowing system delivers it.
    const QPoint inWindow = gallery->mapTo(&canvas.window, gridCentre(gallery).toPoint());
    QWidget *under = canvas.window.childAt(inWindow);
    const QPointF at = under->mapFrom(&canvas.window, inWindow);
    double notch = 120;
    const auto step = [&] {
        notch = -notch;
        windowBrowseStep(under, at, notch);
    };
    for (int i = 0; i < 4; ++i)
        step();
    const int before = counter.paints;
    std::vector<double> times;
    for (int i = 0; i < runs * 4; ++i) {
        times.push_back(Bench::timed(step));
        // What else the event loop has to do between two notches is not part of a step.
        QCoreApplication::processEvents();
    }
    boardPaints = counter.paints - before;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void browseFrame(const QString &scratch)
{
    TemplatePreviews previews(scratch + QStringLiteral("/job"));
    previews.start();
    // Both sides paint the pictures, so both wait until every one has been read.
    if (!waitForPictures(previews)) {
        std::printf("browse frame: the cached pictures did not arrive\n");
        return;
    }
    double wholeMs = 0;
    QList<std::pair<QRectF, QImage>> cards;
    QImage frame(QSize(960, 720), QImage::Format_ARGB32_Premultiplied);
    {
        ShownGallery shown(previews);
        CanvasViewport &viewport = shown.viewport;
        TemplateGallery *gallery = shown.gallery;
        TemplateGalleryRules::open(viewport);
        gallery->render(&frame); // fills the picture and shadow caches
        wholeMs = Bench::medianMs(runs * 4, [&] { gallery->render(&frame); });

        const TemplateGalleryLayout layout = gallery->currentLayout();
        for (qsizetype i = 0; i < layout.cards.size(); ++i) {
            const QRectF card = layout.cards.at(i);
            if (card.top() > layout.grid.bottom())
                break;
            const QRectF area = layout.windowRect(QRectF(
                card.left() + 8, card.top() + 8, card.width() - 16, TemplateGalleryLayout::pictureHeight));
            const QImage source = previews.images().value(viewport.visibleTemplates().at(i));
            cards.append(
                {area, source.scaled(area.size().toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation)});
        }
    }
    const double bare = Bench::medianMs(runs * 4, [&] {
        QPainter p(&frame);
        for (const auto &[area, image] : cards)
            p.drawImage(area.topLeft(), image);
    });
    std::optional<double> slowest;
    for (const bool fitted : {false, true}) {
        int boardPaints = 0;
        const std::optional<double> windowMs = windowStep(scratch, previews, fitted, boardPaints);
        if (!windowMs) {
            slowest = std::nullopt;
            break;
        }
        Bench::report(fitted ? "browse step, window over 5,000 items, fitted"
                             : "browse step, window over 5,000 items, zoom 1",
            *windowMs, bare);
        std::printf("board paints in %d browse steps: %d\n", runs * 4, boardPaints);
        slowest = std::max(slowest.value_or(0), *windowMs);
    }
    Bench::report("whole gallery frame, 960 x 720", wholeMs, bare);
    Bench::goal(
        "browse step in the window within 2x the bare card pictures", slowest && *slowest <= 2 * bare);
}

// Opening the gallery over a full cache, as the user waits on it: the main thread's turn that
// opens it and paints its first frame, and the longest turn while the pictures arrive (each lands
// and the frame is painted again). Against bare reads of the sixteen files on the main thread,
// what opening cost before the reads moved to a worker.
void openWithFullCache(const QString &scratch)
{
    const QString folder = scratch + QStringLiteral("/job");
    std::vector<double> opens;
    std::vector<double> arrivals;
    for (int run = 0; run < runs; ++run) {
        TemplatePreviews previews(folder);
        ShownGallery shown(previews);
        CanvasViewport &viewport = shown.viewport;
        TemplateGallery *gallery = shown.gallery;
        QImage frame(shown.window.size(), QImage::Format_ARGB32_Premultiplied);
        double longestArrival = 0;
        QObject::connect(&previews, &TemplatePreviews::changed, gallery, [&] {
            longestArrival = std::max(longestArrival, Bench::timed([&] { gallery->render(&frame); }));
        });
        opens.push_back(Bench::timed([&] {
            TemplateGalleryRules::open(viewport);
            gallery->render(&frame);
        }));
        waitForPictures(previews);
        arrivals.push_back(longestArrival);
    }
    std::sort(opens.begin(), opens.end());
    std::sort(arrivals.begin(), arrivals.end());
    const double reads = Bench::medianMs(runs, [&] {
        for (const CanvasTemplate tpl : CanvasTemplate::allCases())
            QImage(cacheFile(folder, tpl)).isNull();
    });
    const double open = opens[opens.size() / 2];
    const double arrival = arrivals[arrivals.size() / 2];
    Bench::report("gallery opening, full cache, main thread", open, reads);
    Bench::report("longest turn as a picture arrives", arrival, reads);
    std::printf(
        "goal: each main-thread turn < 16 ms: %s\n", std::max(open, arrival) < 16 ? "met" : "NOT met");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::BenchPlatform platform;
    TemplateSearch search(nullptr);
    TemplateSearch::install(&search);
    // "--gallery" leaves out the slow preview job, for profiling the gallery alone.
    if (app.arguments().contains(QStringLiteral("--gallery")))
        writeCache(platform.scratch() + QStringLiteral("/job"));
    else
        previewJob(platform.scratch());
    browseFrame(platform.scratch());
    openWithFullCache(platform.scratch());
    return 0;
}
