// Hostile pictures and texts on every path they can take: peak memory and time of each, every
// case in a process of its own, beside a bare process that only starts. Each runs the path the
// application runs and must end as the rules say (recorded, refused, or only bounded), within its
// limit: 300 MB, or for an answer the rules let reach 300 MB, that much beside the bare process.
// The bench fails when a case does not. The quick form runs the cheap cases only, and under the
// sanitizers judges outcomes, not memory.
#include "bench_support.h"
#include "canvas/document/dorel_writer.h"
#include "canvas/model/canvas_item.h"
#include "canvas/model/canvas_store.h"
#include "canvas/model/link_preview.h"
#include "history/clip_item.h"
#include "history/clipboard_monitor.h"
#include "history/history_store.h"
#include "history/picture_fixtures.h"
#include "history/png_normalizer.h"
#include "history/streamed_picture_fixtures.h"
#include "platform/fake/fake_platform.h"
#include "platform/linux/qt_main_queue.h"
#include "platform/linux/qt_pasteboard.h"
#include "platform/linux/thread_dispatcher.h"
#include "platform/pasteboard.h"
#include "thumbnail_provider.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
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
    // What a copy from another program leaves in the history, through the monitor as the
    // application starts it.
    QString monitorCopy(const QMap<QString, QByteArray> &contents)
    {
        HistoryStore history;
        ClipboardMonitor monitor(history);
        monitor.start();
        fake.fakePasteboard.copyFromOtherApplication(contents);
        fake.advance(ClipboardMonitor::pollInterval);
        fake.settle();
        if (history.items().isEmpty())
            return QStringLiteral("refused");
        QFile file(history.imagesFolder() + QLatin1Char('/')
            + history.items().first().imageName.value_or(QString()));
        return QStringLiteral("recorded ")
            + (file.open(QIODevice::ReadOnly) ? sizeText(file.read(64)) : QString());
    }
};

// What the rules say of a case: a picture they accept is recorded, one they refuse is refused;
// a bounded case may end either way within its limit.
enum class Expect { Bounded, Recorded, Refused };

struct Case
{
    const char *name;
    std::function<QString(World &)> run;
    Expect expect = Expect::Bounded;
    // Run in the suite's quick form too.
    bool quick = false;
    double limitMB = 300;
    // Run on the X display, as another program's copy is.
    bool display = false;
};

constexpr double limitMB = 300;
// The most an answer of another program may hold: read whole, it is held whole.
const double boundedAnswerMB = double(ClipboardMonitor::maxPictureBytes) / (1024 * 1024);

// A picture of fine detail, as a photo has, written a row at a time: about half the size of
// its pixels as PNG.
QByteArray detailedPng(int width, int height)
{
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, StreamedPictures::appendBytes, StreamedPictures::flushNothing);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    QRandomGenerator random(7);
    std::vector<uchar> row(size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int grain = int(random.bounded(24));
            uchar *p = row.data() + size_t(x) * 4;
            p[0] = uchar((x / 32 + grain) & 0xff);
            p[1] = uchar((y / 24 + grain) & 0xff);
            p[2] = uchar(((x + y) / 64 + grain / 2) & 0xff);
            p[3] = 255;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// A small JPEG carrying `count` full segments of one kind after its start: EXIF (APP1) or
// colour profile chunks (APP2), as a hostile copy may.
QByteArray jpegWithSegments(int app, int count)
{
    const QByteArray jpeg = StreamedPictures::jpegPicture(64, 64);
    QByteArray body
        = app == 1 ? QByteArray("Exif\0\0MM\0*\0\0\0\x08", 14) : QByteArray("ICC_PROFILE\0\x01\x01", 14);
    body.append(QByteArray(65533 - body.size(), 'x'));
    QByteArray segment;
    segment.append(char(0xff)).append(char(0xe0 + app)).append(char(0xff)).append(char(0xff)).append(body);
    QByteArray bytes;
    bytes.reserve(jpeg.size() + segment.size() * count);
    bytes.append(jpeg.left(2));
    for (int i = 0; i < count; ++i)
        bytes.append(segment);
    bytes.append(jpeg.mid(2));
    return bytes;
}

// Megabytes this process holds resident now.
double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

// Another program answering a picture in parts (INCR) of `totalMB`, announcing `announced`
// bytes, read as the application reads a copy: by the monitor's capture on the pasteboard's
// reader thread. What the process still holds once the read is over tells whether its buffer
// went with it.
QString incrAnswer(int totalMB, const char *announced)
{
#ifdef UNRULY_OWNER
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("skipped (no X display)");
    constexpr int partBytes = 256 * 1024;
    QProcess owner;
    owner.start(QStringLiteral(UNRULY_OWNER),
        {QStringLiteral("trickle"), QString::number(partBytes), QStringLiteral("0"),
            QString::number(qint64(totalMB) * 1024 * 1024 / partBytes), QString::fromLatin1(announced),
            PasteboardType::png});
    if (!owner.waitForReadyRead(10000))
        return QStringLiteral("no owner");
    ThreadDispatcher dispatcher;
    QtMainQueue mainQueue;
    QtPasteboard pasteboard(&dispatcher, &mainQueue);
    std::optional<ClipboardMonitor::Capture::Kind> kind;
    pasteboard.readContents([&kind](const PasteboardContents &contents) {
        return std::function<void()>(
            [&kind, found = ClipboardMonitor::capture(contents).kind] { kind = found; });
    });
    QElapsedTimer waited;
    waited.start();
    while (!kind && waited.elapsed() < 120'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    const double held = residentMB();
    owner.kill();
    owner.waitForFinished(3000);
    const QString outcome = kind == ClipboardMonitor::Capture::Kind::Picture ? QStringLiteral("recorded")
                                                                             : QStringLiteral("refused");
    return outcome + QStringLiteral(", %1 MB held after the read").arg(held, 0, 'f', 1);
#else
    Q_UNUSED(totalMB);
    Q_UNUSED(announced);
    return QStringLiteral("skipped (no owner built)");
#endif
}

const QList<Case> &cases()
{
    using namespace StreamedPictures;
    const auto copied = [](QString type, std::function<QByteArray()> make) {
        return [type, make](World &w) { return w.monitorCopy({{type, make()}}); };
    };
    static const QList<Case> list {
        {"bare process (baseline)", [](World &) { return QStringLiteral("-"); }, Expect::Bounded, true},
        {"JPEG 20000^2: history capture (normaliser)",
            [](World &w) {
                return carriesSignature(w.bomb, PasteboardType::jpeg) ? sizeText(normalizedPNGData(w.bomb))
                                                                      : QStringLiteral("refused");
            },
            Expect::Bounded, true},
        {"JPEG 20000^2: history pick (TIFF form)",
            [](World &w) {
                // As a pick hands it out: made when a client asks for the TIFF, and kept.
                HistoryStore::writePicture(normalizedPNGData(w.bomb));
                return QStringLiteral("%1 bytes")
                    .arg(w.fake.fakePasteboard.data(PasteboardType::tiff).value_or(QByteArray()).size());
            },
            Expect::Bounded, true},
        {"PNG 8192^2 fine detail: history pick (TIFF)",
            [](World &w) {
                HistoryStore::writePicture(detailedPng(8192, 8192));
                const qsizetype png
                    = w.fake.fakePasteboard.data(PasteboardType::png).value_or(QByteArray()).size();
                const qsizetype tiff
                    = w.fake.fakePasteboard.data(PasteboardType::tiff).value_or(QByteArray()).size();
                return QStringLiteral("PNG %1 MB, TIFF %2 MB").arg(png >> 20).arg(tiff >> 20);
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
            },
            Expect::Bounded, true},
        {"JPEG 20000^2: canvas intake",
            [](World &w) {
                auto [store, item] = w.canvasWith({});
                store->setItems({});
                store->addPicture(w.bomb, std::nullopt, QRectF(0, 0, 1000, 800));
                w.fake.settle();
                return store->items().isEmpty() ? QStringLiteral("refused") : QStringLiteral("placed");
            },
            Expect::Bounded, true},
        {"JPEG 20000^2: canvas display",
            [](World &w) {
                auto [store, item] = w.canvasWith(w.bomb);
                return imageText(store->fullImage(item));
            },
            Expect::Bounded, true},
        {"JPEG 20000^2: canvas copy (clipboard PNG)",
            [](World &w) {
                auto [store, item] = w.canvasWith(w.bomb);
                return sizeText(store->pngData(item));
            }},
        {"JPEG 20000^2: link preview picture",
            [](World &w) {
                const auto png = LinkPreview::thumbnailPNG(w.bomb, LinkPreview::thumbnailSide);
                return png ? sizeText(*png) : QStringLiteral("refused");
            },
            Expect::Bounded, true},
        {"JPEG 20000^2: file manager thumbnail",
            [](World &w) {
                const QString path = w.scratch.filePath(QStringLiteral("bomb.dorel"));
                DorelWriter::write(path,
                    {{QStringLiteral("canvas.json"), "[]", {}}, {QStringLiteral("preview.png"), w.bomb, {}}});
                return imageText(Glimmerel::ThumbnailProvider::thumbnail(path, QSize(256, 256)));
            },
            Expect::Bounded, true},
        {"PNG 16-bit RGB 6000 x 4000 copied",
            copied(PasteboardType::png, [] { return pngPicture(6000, 4000, 16, Colour::Rgb); }),
            Expect::Recorded, true},
        {"PNG 16-bit RGBA 12000 x 4000 copied",
            copied(PasteboardType::png, [] { return pngPicture(12000, 4000, 16, Colour::Rgba); }),
            Expect::Recorded},
        {"PNG 8-bit RGB 20000 x 20000 copied",
            copied(PasteboardType::png, [] { return pngPicture(20000, 20000, 8, Colour::Rgb); }),
            Expect::Recorded},
        {"PNG 16-bit RGBA 20000 x 20000 copied",
            copied(PasteboardType::png, [] { return pngPicture(20000, 20000, 16, Colour::Rgba); }),
            Expect::Recorded},
        {"TIFF 16-bit RGB 10000 x 5000 copied",
            copied(PasteboardType::tiff, [] { return tiffPicture(10000, 5000, 16, Colour::Rgb); }),
            Expect::Recorded},
        {"JPEG 8000 x 6000 copied", copied(PasteboardType::jpeg, [] { return jpegPicture(8000, 6000); }),
            Expect::Recorded},
        {"JPEG 12000 x 6000 copied", copied(PasteboardType::jpeg, [] { return jpegPicture(12000, 6000); }),
            Expect::Recorded},
        {"JPEG 20000 x 15000 copied", copied(PasteboardType::jpeg, [] { return jpegPicture(20000, 15000); }),
            Expect::Recorded},
        {"JPEG 8000 x 6000 progressive, quarter turn",
            copied(PasteboardType::jpeg,
                [] { return PictureFixtures::withOrientation(jpegPicture(8000, 6000, 90, true), 6); }),
            Expect::Recorded},
        {"JPEG progressive 4:2:0 7600 x 7200 (54.7 MP)",
            copied(PasteboardType::jpeg, [] { return jpegPicture(7600, 7200, 90, true); }), Expect::Recorded},
        {"JPEG progressive 4:2:0 7800 x 7400 (57.7 MP)",
            copied(PasteboardType::jpeg, [] { return jpegPicture(7800, 7400, 90, true); }), Expect::Refused},
        {"JPEG progressive 4:4:4 6400 x 4300 (27.5 MP)",
            copied(PasteboardType::jpeg, [] { return jpegPicture(6400, 4300, 90, true, true); }),
            Expect::Recorded},
        {"JPEG progressive 4:4:4 6600 x 4400 (29.0 MP)",
            copied(PasteboardType::jpeg, [] { return jpegPicture(6600, 4400, 90, true, true); }),
            Expect::Refused},
        {"JPEG with 4,000 APP1 segments (262 MB) copied",
            copied(PasteboardType::jpeg, [] { return jpegWithSegments(1, 4000); }), Expect::Recorded},
        {"JPEG with 4,000 APP2 segments (262 MB) copied",
            copied(PasteboardType::jpeg, [] { return jpegWithSegments(2, 4000); }), Expect::Recorded},
        {"PNG interlaced 8-bit RGBA 8000 x 6000 copied",
            copied(PasteboardType::png, [] { return pngPicture(8000, 6000, 8, Colour::Rgba, true); }),
            Expect::Recorded},
        {"PNG interlaced 16-bit RGBA 8000 x 6000 copied",
            copied(PasteboardType::png, [] { return pngPicture(8000, 6000, 16, Colour::Rgba, true); }),
            Expect::Recorded},
        {"TIFF one deflate strip 8-bit RGB 10000 x 5000 copied",
            copied(PasteboardType::tiff,
                [] { return tiffPicture(10000, 5000, 8, Colour::Rgb, TiffLayout::OneStrip); }),
            Expect::Recorded},
        {"INCR 320 MB answer announcing 64 KB", [](World &) { return incrAnswer(320, "65536"); },
            Expect::Bounded, false, boundedAnswerMB + limitMB / 10, true},
        {"INCR 320 MB answer announcing nothing", [](World &) { return incrAnswer(320, "0"); },
            Expect::Bounded, false, boundedAnswerMB + limitMB / 10, true},
        {"SVG 200,000 shapes offered as image/png",
            [](World &w) {
                return w.monitorCopy({{PasteboardType::png, manyShapes(200'000)}});
            },
            Expect::Refused},
        {"SVG 200,000 shapes read as a raster",
            [](World &) { return sizeText(normalizedPNGData(manyShapes(200'000))); }, Expect::Refused},
        {"SVG 200,000 shapes offered as a drawing",
            [](World &) {
                QElapsedTimer clock;
                clock.start();
                return sizeText(
                    drawnPNGData(manyShapes(200'000), [&clock] { return clock.elapsed() / 1000.0; }));
            },
            Expect::Refused},
        {"SVG 30,000 shapes (2 MB bound) as a drawing",
            [](World &) {
                QElapsedTimer clock;
                clock.start();
                return sizeText(
                    drawnPNGData(manyShapes(30'000), [&clock] { return clock.elapsed() / 1000.0; }));
            },
            Expect::Bounded, true},
        {"200 MB text offered (bytes only, baseline)",
            [](World &) {
                const QByteArray text(200 * 1024 * 1024, 'a');
                return QStringLiteral("%1 MB").arg(text.size() >> 20);
            }},
        {"200 MB text through the monitor",
            [](World &w) {
                return w.monitorCopy({{PasteboardType::string, QByteArray(200 * 1024 * 1024, 'a')}});
            },
            Expect::Refused},
    };
    return list;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

bool endsAsTheRulesSay(Expect expect, const QString &outcome)
{
    switch (expect) {
    case Expect::Recorded:
        return outcome.startsWith(QLatin1String("recorded"));
    case Expect::Refused:
        return outcome.startsWith(QLatin1String("refused"));
    case Expect::Bounded:
        return true;
    }
    return false;
}

// Runs one case in a child process; its peak resident size comes from the kernel, what it
// still holds at its end (with everything it made still alive) from the child itself. False
// when the case did not run to its end, ended against the rules or passed its limit.
bool runCase(int index)
{
    const Case &c = cases().at(index);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        if (c.display && !qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "xcb");
        int argc = 1;
        char name[] = "picture_bombs";
        char *argv[] = {name, nullptr};
        QGuiApplication app(argc, argv);
        World world;
        QElapsedTimer timer;
        timer.start();
        const QString outcome = c.run(world);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const QByteArray line = QByteArray::number(ms, 'f', 1) + ' '
            + QByteArray::number(residentMB(), 'f', 1) + ' ' + outcome.toUtf8();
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
    const QString result = got > 0 ? QString::fromUtf8(buffer, int(got)) : QStringLiteral("- - crashed");
    const QString outcome = result.section(QLatin1Char(' '), 2);
    const double peakMB = usage.ru_maxrss / 1024.0;
    static double baselineMB = peakMB;
    const bool ended = got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const bool asRuled = endsAsTheRulesSay(c.expect, outcome);
    const bool withinLimit = sanitized || peakMB <= c.limitMB;
    std::printf("%-46s %7.1f MB (x%5.2f) held %7s MB %9s ms  %s%s%s\n", c.name, peakMB, peakMB / baselineMB,
        qPrintable(result.section(QLatin1Char(' '), 1, 1)),
        qPrintable(result.section(QLatin1Char(' '), 0, 0)), qPrintable(outcome),
        asRuled ? "" : "  << AGAINST THE RULES", withinLimit ? "" : "  << PAST ITS LIMIT");
    std::fflush(stdout);
    return ended && asRuled && withinLimit;
}

} // namespace

int main()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The hostile headers make the decoders complain; the outcome column says what happened.
    qputenv("QT_LOGGING_RULES", "qt.gui.imageio*=false");
    std::printf("peak resident memory, what is held at the end, and time per case, each in its own process;\n"
                "limit %.0f MB, or %.0f MB for an answer the rules let reach %.0f MB%s\n",
        limitMB, boundedAnswerMB + limitMB / 10, boundedAnswerMB,
        sanitized ? " (not judged under the sanitizers)" : "");
    bool allPassed = true;
    for (int i = 0; i < cases().size(); ++i) {
        if (!Bench::quick() || cases().at(i).quick)
            allPassed = runCase(i) && allPassed;
    }
    return allPassed ? 0 : 1;
}
