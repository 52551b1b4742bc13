// The template previews and the gallery: (1) the preview job for all sixteen templates against
// the renderer alone on the same items, goal within 1.3x; (2) one browse step at 960 × 720 (the
// wheel moves the grid and the gallery repaints what the step changed) with the pictures cached
// against a bare loop drawing the same card pictures, goal within 2x, beside the whole gallery
// frame that opening or resizing paints; (3) the main thread's turns while the gallery opens
// over a full cache, goal each under 16 ms, beside bare reads of the sixteen files.

#include "bench_support.h"
#include "canvas/board/canvas_viewport.h"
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
#include <QPainter>
#include <QWheelEvent>
#include <memory>

namespace {

constexpr int runs = 5;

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

void browseFrame(const QString &scratch)
{
    TemplatePreviews previews(scratch + QStringLiteral("/job"));
    previews.start();
    // Both sides paint the pictures, so both wait until every one has been read.
    if (!waitForPictures(previews)) {
        std::printf("browse frame: the cached pictures did not arrive\n");
        return;
    }
    ShownGallery shown(previews);
    CanvasViewport &viewport = shown.viewport;
    TemplateGallery *gallery = shown.gallery;
    TemplateGalleryRules::open(viewport);
    QImage frame(shown.window.size(), QImage::Format_ARGB32_Premultiplied);
    gallery->render(&frame); // fills the picture and shadow caches
    const double wholeMs = Bench::medianMs(runs * 4, [&] { gallery->render(&frame); });
    // A notch down and back up, so every step paints the same cards.
    double notch = 120;
    const double galleryMs = Bench::medianMs(runs * 4, [&] {
        notch = -notch;
        const QPointF inGrid = gallery->currentLayout().windowRect(gallery->currentLayout().grid).center();
        QWheelEvent wheel(inGrid, gallery->mapToGlobal(inGrid), QPoint(), QPoint(0, int(notch)), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(gallery, &wheel);
        // Painted where it shows, as the window paints it.
        const QRect changed = gallery->browsingArea();
        gallery->render(&frame, changed.topLeft(), QRegion(changed));
    });

    const TemplateGalleryLayout layout = gallery->currentLayout();
    QList<std::pair<QRectF, QImage>> cards;
    for (qsizetype i = 0; i < layout.cards.size(); ++i) {
        const QRectF card = layout.cards.at(i);
        if (card.top() > layout.grid.bottom())
            break;
        const QRectF area = layout.windowRect(
            QRectF(card.left() + 8, card.top() + 8, card.width() - 16, TemplateGalleryLayout::pictureHeight));
        const QImage source = previews.images().value(viewport.visibleTemplates().at(i));
        cards.append(
            {area, source.scaled(area.size().toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation)});
    }
    const double bare = Bench::medianMs(runs * 4, [&] {
        QPainter p(&frame);
        for (const auto &[area, image] : cards)
            p.drawImage(area.topLeft(), image);
    });
    Bench::report("browse step, 960 x 720", galleryMs, bare);
    Bench::report("whole gallery frame, 960 x 720", wholeMs, bare);
    Bench::goal("browse step within 2x the bare card pictures", galleryMs <= 2 * bare);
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
