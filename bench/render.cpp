// Renders the preview picture and a 6000-pixel export of a canvas with 2,000 mixed items and
// 50 pictures, on one worker thread as the preview queue does. Goal: the preview under 100 ms.

#include "bench_support.h"
#include "canvas/model/canvas_store.h"
#include "history/png_normalizer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QThread>

namespace {

const int itemCount = Bench::sized(2000, 100);
const int pictureCount = Bench::sized(50, 3);
const int runs = Bench::runs(5);

QByteArray picturePNG(int seed)
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    // Hues are seven degrees apart, from 0 to 343 for 50 pictures, so no two pictures encode to
    // the same bytes.
    image.fill(QColor::fromHsv(seed * 7 % 360, 160, 200));
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 20));
    painter.drawEllipse(200, 200, 1200, 800);
    painter.end();
    return encodePNG(image);
}

QList<CanvasItem> mixedItems(CanvasStore &store)
{
    const QRectF view(0, 0, 1600, 1000);
    for (int i = 0; i < pictureCount; ++i)
        store.placePicture(picturePNG(i), std::nullopt, view);
    // A copy of the store's list. The moves below and the items appended later change the copy
    // alone, so what is drawn is the list main passes to each call.
    QList<CanvasItem> items = store.items();
    for (int i = 0; i < items.size(); ++i) {
        items[i].x = (i % 10) * 260;
        // Ten pictures a row. With 50 of them the last row is 4, at y = 4 * 220 - 1200 = -320,
        // ending at -140, clear of the grid below, which starts at y 0 or lower down.
        items[i].y = (i / 10) * 220 - 1200;
        items[i].width = 240;
        items[i].height = 180;
    }
    // Counting goes on from the pictures, so itemCount is the total with them, and i is also the
    // index the new item gets.
    for (int i = items.size(); i < itemCount; ++i) {
        CanvasItem item;
        item.id = QUuid::createUuid();
        item.x = (i % 50) * 130;
        item.y = (i / 50) * 110;
        item.width = 120;
        item.height = 90;
        switch (i % 5) {
        case 0:
            item.text = QStringLiteral("Note %1 with a few words to wrap").arg(i);
            item.color = QStringLiteral("sky");
            item.title = QStringLiteral("Note");
            item.marks
                = QList<NoteMark> {{{0.1, 0.5, 0.4, 0.7, 0.9, 0.6}, QStringLiteral("ink"), 3, std::nullopt}};
            break;
        case 1:
            item.text = QStringLiteral("Text box %1").arg(i);
            item.fill = QStringLiteral("clear");
            break;
        case 2:
            item.kind = QStringLiteral("ink");
            item.color = QStringLiteral("blue");
            item.strokes = QList<QList<double>> {{0.1, 0.1, 0.3, 0.6, 0.6, 0.4, 0.9, 0.9}};
            break;
        case 3:
            item.kind = QStringLiteral("frame");
            item.text = QStringLiteral("Frame");
            break;
        default:
            item.kind = QStringLiteral("arrow");
            // An arrow joins the two items before it: number 54 runs from frame 53 to ink 52. The
            // lowest i that gets here is 4, so i - 2 stays within the list.
            item.from = items[i - 1].id;
            item.to = items[i - 2].id;
            break;
        }
        items.append(item);
    }
    return items;
}

// Runs the body on a worker thread, as the preview queue does.
double offMainMs(const std::function<void()> &body)
{
    double ms = 0;
    // Capturing ms and the body by reference holds because wait() returns after the last run. The
    // caller is blocked until then, so a body that waited for the main thread would hang.
    QThread *thread = QThread::create([&] { ms = Bench::medianMs(runs, body); });
    thread->start();
    thread->wait();
    delete thread;
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    Bench::BenchPlatform platform;
    CanvasStore store(platform.scratch() + QStringLiteral("/canvas"));
    store.isScratch = true;
    const QList<CanvasItem> items = mixedItems(store);

    // The first run fills the thumbnail cache, as the board's own drawing would have.
    store.previewPNG(items, false, CanvasStore::previewLongSide);
    Bench::report("preview, 640 px (warm caches)",
        offMainMs([&] { store.previewPNG(items, false, CanvasStore::previewLongSide); }));
    store.fullImages().clear();
    Bench::report("preview, 640 px (cold caches)", offMainMs([&] {
        // Emptied inside the body so that each run starts cold, not just the first. The clearing
        // is part of the time.
        store.fullImages().clear();
        store.previewPNG(items, false, CanvasStore::previewLongSide);
    }));
    Bench::report("export, 6000 px", offMainMs([&] { store.previewPNG(items, true, 6000); }));
    Bench::report("PDF", offMainMs([&] { store.pdfData(items, true); }));
    return 0;
}
