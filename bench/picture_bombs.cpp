// Hostile pictures and texts on every path they can take: peak memory and time of each, every
// case in a process of its own, beside a bare process that only starts. Each must be refused
// or bounded, none above 300 MB.
#include "canvas/document/dorel_writer.h"
#include "canvas/model/canvas_item.h"
#include "canvas/model/canvas_store.h"
#include "canvas/model/link_preview.h"
#include "history/clip_item.h"
#include "history/clipboard_monitor.h"
#include "history/history_store.h"
#include "history/png_normalizer.h"
#include "history/streamed_picture_fixtures.h"
#include "platform/fake/fake_platform.h"
#include "platform/pasteboard.h"
#include "thumbnail_provider.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// A few hundred bytes of JPEG whose header declares 20000 x 20000.
QByteArray jpegBomb()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray jpeg = encoded(image, "jpeg");
    const qsizetype frame = jpeg.indexOf("\xff\xc0");
    qToBigEndian<quint16>(20000, jpeg.data() + frame + 5);
    qToBigEndian<quint16>(20000, jpeg.data() + frame + 7);
    return jpeg;
}

// 200,000 shapes, each filling the drawing.
QByteArray manyShapes(int shapes)
{
    QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4000" height="4000">)";
    for (int i = 0; i < shapes; ++i)
        svg += R"(<rect width="4000" height="4000" fill="#)" + QByteArray::number(i % 4096, 16) + R"("/>)";
    return svg + "</svg>";
}

QString sizeText(const QByteArray &png)
{
    if (png.isEmpty())
        return QStringLiteral("refused");
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    const QSize size = QImageReader(&buffer).size();
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

QString imageText(const std::optional<QImage> &image)
{
    if (!image || image->isNull())
        return QStringLiteral("refused");
    return QStringLiteral("%1 x %2").arg(image->width()).arg(image->height());
}

// Everything a case needs, made inside the case's own process.
struct World
{
    QTemporaryDir scratch;
    FakePlatform fake;
    QByteArray bomb = jpegBomb();

    World()
    {
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            qputenv(name, (scratch.path() + QLatin1Char('/') + QLatin1String(name)).toUtf8());
    }
    // A canvas whose one picture file holds `bytes`.
    std::pair<std::unique_ptr<CanvasStore>, CanvasItem> canvasWith(const QByteArray &bytes)
    {
        QDir().mkpath(scratch.filePath(QStringLiteral("canvas")));
        auto store = std::make_unique<CanvasStore>(scratch.filePath(QStringLiteral("canvas")));
        QFile file(scratch.filePath(QStringLiteral("canvas/BOMB.png")));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        CanvasItem item;
        item.id = QUuid::createUuid();
        item.imageName = QStringLiteral("BOMB.png");
        item.width = 400;
        item.height = 400;
        store->setItems({item});
        return {std::move(store), item};
    }
    // What a copy from another program leaves in the history, through the monitor.
    QString monitorCopy(const QMap<QString, QByteArray> &contents)
    {
        HistoryStore history;
        ClipboardMonitor monitor(history);
        fake.fakePasteboard.copyFromOtherApplication(contents);
        monitor.poll();
        fake.settle();
        if (history.items().isEmpty())
            return QStringLiteral("refused");
        QFile file(history.imagesFolder() + QLatin1Char('/')
            + history.items().first().imageName.value_or(QString()));
        return QStringLiteral("recorded ")
            + (file.open(QIODevice::ReadOnly) ? sizeText(file.read(64)) : QString());
    }
};

struct Case
{
    const char *name;
    std::function<QString(World &)> run;
};

const QList<Case> &cases()
{
    static const QList<Case> list {
        {"bare process (baseline)", [](World &) { return QStringLiteral("-"); }},
        {"JPEG 20000^2: history capture (normaliser)",
            [](World &w) {
                return carriesSignature(w.bomb, PasteboardType::jpeg) ? sizeText(normalizedPNGData(w.bomb))
                                                                      : QStringLiteral("refused");
            }},
        {"JPEG 20000^2: history pick (TIFF form)",
            [](World &w) {
                return QStringLiteral("%1 bytes").arg(tiffData(normalizedPNGData(w.bomb)).size());
            }},
        {"JPEG 20000^2: history row thumbnail",
            [](World &w) {
                HistoryStore history;
                QDir().mkpath(history.imagesFolder());
                QFile file(history.imagesFolder() + QStringLiteral("/BOMB.png"));
                file.open(QIODevice::WriteOnly);
                file.write(w.bomb);
                file.close();
                // What the thumbnail queue decodes for a row of the panel.
                return imageText(HistoryStore::decodeThumbnail(file.fileName(), QSize(436, 150), 2));
            }},
        {"JPEG 20000^2: canvas intake",
            [](World &w) {
                auto [store, item] = w.canvasWith({});
                store->setItems({});
                store->addPicture(w.bomb, std::nullopt, QRectF(0, 0, 1000, 800));
                w.fake.settle();
                return store->items().isEmpty() ? QStringLiteral("refused") : QStringLiteral("placed");
            }},
        {"JPEG 20000^2: canvas display",
            [](World &w) {
                auto [store, item] = w.canvasWith(w.bomb);
                return imageText(store->fullImage(item));
            }},
        {"JPEG 20000^2: canvas copy (clipboard PNG)",
            [](World &w) {
                auto [store, item] = w.canvasWith(w.bomb);
                return sizeText(store->pngData(item));
            }},
        {"JPEG 20000^2: link preview picture",
            [](World &w) {
                const auto png = LinkPreview::thumbnailPNG(w.bomb, LinkPreview::thumbnailSide);
                return png ? sizeText(*png) : QStringLiteral("refused");
            }},
        {"JPEG 20000^2: file manager thumbnail",
            [](World &w) {
                const QString path = w.scratch.filePath(QStringLiteral("bomb.dorel"));
                DorelWriter::write(path,
                    {{QStringLiteral("canvas.json"), "[]", {}}, {QStringLiteral("preview.png"), w.bomb, {}}});
                return imageText(Glimmerel::ThumbnailProvider::thumbnail(path, QSize(256, 256)));
            }},
        {"PNG 16-bit RGB 6000 x 4000 copied",
            [](World &w) {
                using namespace StreamedPictures;
                return w.monitorCopy({{PasteboardType::png, pngPicture(6000, 4000, 16, Colour::Rgb)}});
            }},
        {"PNG 16-bit RGBA 12000 x 4000 copied",
            [](World &w) {
                using namespace StreamedPictures;
                return w.monitorCopy({{PasteboardType::png, pngPicture(12000, 4000, 16, Colour::Rgba)}});
            }},
        {"PNG 8-bit RGB 20000 x 20000 copied",
            [](World &w) {
                using namespace StreamedPictures;
                return w.monitorCopy({{PasteboardType::png, pngPicture(20000, 20000, 8, Colour::Rgb)}});
            }},
        {"PNG 16-bit RGBA 20000 x 20000 copied",
            [](World &w) {
                using namespace StreamedPictures;
                return w.monitorCopy({{PasteboardType::png, pngPicture(20000, 20000, 16, Colour::Rgba)}});
            }},
        {"TIFF 16-bit RGB 10000 x 5000 copied",
            [](World &w) {
                using namespace StreamedPictures;
                return w.monitorCopy({{PasteboardType::tiff, tiffPicture(10000, 5000, 16, Colour::Rgb)}});
            }},
        {"JPEG 8000 x 6000 copied",
            [](World &w) {
                return w.monitorCopy({{PasteboardType::jpeg, StreamedPictures::jpegPicture(8000, 6000)}});
            }},
        {"JPEG 12000 x 6000 copied",
            [](World &w) {
                return w.monitorCopy({{PasteboardType::jpeg, StreamedPictures::jpegPicture(12000, 6000)}});
            }},
        {"JPEG 20000 x 15000 copied",
            [](World &w) {
                return w.monitorCopy({{PasteboardType::jpeg, StreamedPictures::jpegPicture(20000, 15000)}});
            }},
        {"PNG interlaced 8-bit RGBA 8000 x 6000 copied",
            [](World &w) {
                using namespace StreamedPictures;
                return w.monitorCopy({{PasteboardType::png, pngPicture(8000, 6000, 8, Colour::Rgba, true)}});
            }},
        {"PNG interlaced 16-bit RGBA 8000 x 6000 copied",
            [](World &w) {
                using namespace StreamedPictures;
                return w.monitorCopy({{PasteboardType::png, pngPicture(8000, 6000, 16, Colour::Rgba, true)}});
            }},
        {"TIFF one deflate strip 8-bit RGB 10000 x 5000 copied",
            [](World &w) {
                using namespace StreamedPictures;
                return w.monitorCopy(
                    {{PasteboardType::tiff, tiffPicture(10000, 5000, 8, Colour::Rgb, TiffLayout::OneStrip)}});
            }},
        {"SVG 200,000 shapes offered as image/png",
            [](World &w) {
                return w.monitorCopy({{PasteboardType::png, manyShapes(200'000)}});
            }},
        {"SVG 200,000 shapes read as a raster",
            [](World &) { return sizeText(normalizedPNGData(manyShapes(200'000))); }},
        {"SVG 200,000 shapes offered as a drawing",
            [](World &) {
                QElapsedTimer clock;
                clock.start();
                return sizeText(
                    drawnPNGData(manyShapes(200'000), [&clock] { return clock.elapsed() / 1000.0; }));
            }},
        {"SVG 30,000 shapes (2 MB bound) as a drawing",
            [](World &) {
                QElapsedTimer clock;
                clock.start();
                return sizeText(
                    drawnPNGData(manyShapes(30'000), [&clock] { return clock.elapsed() / 1000.0; }));
            }},
        {"200 MB text offered (bytes only, baseline)",
            [](World &) {
                const QByteArray text(200 * 1024 * 1024, 'a');
                return QStringLiteral("%1 MB").arg(text.size() >> 20);
            }},
        {"200 MB text through the monitor",
            [](World &w) {
                return w.monitorCopy({{PasteboardType::string, QByteArray(200 * 1024 * 1024, 'a')}});
            }},
    };
    return list;
}

// Runs one case in a child process; its peak resident size comes from the kernel. False when
// the case did not run to its end.
bool runCase(int index)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        int argc = 1;
        char name[] = "picture_bombs";
        char *argv[] = {name, nullptr};
        QGuiApplication app(argc, argv);
        World world;
        QElapsedTimer timer;
        timer.start();
        const QString outcome = cases().at(index).run(world);
        const QByteArray line
            = QByteArray::number(double(timer.nsecsElapsed()) / 1e6, 'f', 1) + ' ' + outcome.toUtf8();
        (void)!write(pipeEnds[1], line.constData(), size_t(line.size()));
        _exit(0);
    }
    close(pipeEnds[1]);
    char buffer[256] = {};
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer - 1);
    close(pipeEnds[0]);
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    const QString result = got > 0 ? QString::fromUtf8(buffer, int(got)) : QStringLiteral("- crashed");
    const double peakMB = usage.ru_maxrss / 1024.0;
    static double baselineMB = peakMB;
    std::printf("%-46s %8.1f MB (x%5.2f of bare)  %10s ms  %s\n", cases().at(index).name, peakMB,
        peakMB / baselineMB, qPrintable(result.section(QLatin1Char(' '), 0, 0)),
        qPrintable(result.section(QLatin1Char(' '), 1)));
    std::fflush(stdout);
    return got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The hostile headers make the decoders complain; the outcome column says what happened.
    qputenv("QT_LOGGING_RULES", "qt.gui.imageio*=false");
    std::printf("peak resident memory and time per case, each in its own process; limit 300 MB\n");
    bool allEnded = true;
    for (int i = 0; i < cases().size(); ++i)
        allEnded = runCase(i) && allEnded;
    return allEnded ? 0 : 1;
}
