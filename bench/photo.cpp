// A phone photo of fine detail (ImageMagick's plasma, 8000 x 6000 JPEG) recorded in the history
// and pasted onto a canvas, each against ImageMagick decoding the same photo and writing it as a
// PNG at its fastest level on one thread (goal: faster than that). Each run is a process of its
// own, beside a bare process that only starts, for its peak (goal: under 300 MB).
#include "bench_support.h"
#include "canvas/document/canvas_document.h"
#include "canvas/model/canvas_store.h"
#include "history/history_store.h"
#include "platform/fake/fake_pasteboard.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QStandardPaths>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double peakLimitMB = 300;

QString imageMagick()
{
    return QStandardPaths::findExecutable(QStringLiteral("convert"));
}

// Runs a program to its end; false when it could not start or failed.
bool runProgram(const QString &program, const QStringList &arguments, rusage *usage = nullptr)
{
    QByteArrayList owned {program.toLocal8Bit()};
    for (const QString &argument : arguments)
        owned.append(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : owned)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage ignored {};
    wait4(child, &status, 0, usage ? usage : &ignored);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QString sizeOf(const QString &pngPath)
{
    QImageReader reader(pngPath);
    const QSize size = reader.size();
    return QStringLiteral("%1 x %2, %3 MB")
        .arg(size.width())
        .arg(size.height())
        .arg(QFileInfo(pngPath).size() / 1e6, 0, 'f', 1);
}

// What one run measured: milliseconds, and what it made.
struct Outcome
{
    double ms = 0;
    QString made;
};

// Waits on the real queues until `done` holds, checked whenever `sender` signals.
template <typename Sender, typename Signal>
void waitUntil(Sender *sender, Signal signal, const std::function<bool()> &done)
{
    QEventLoop loop;
    QObject::connect(sender, signal, &loop, [&] {
        if (done())
            loop.quit();
    });
    if (!done())
        loop.exec();
}

// The copy's bytes handed to the history store's record path, until its row is listed and its
// file written.
Outcome recordInHistory(const QByteArray &photo)
{
    Bench::BenchPlatform bench;
    HistoryStore history;
    const double ms = Bench::timed([&] {
        history.addImage(photo, QStringLiteral("Photos"));
        waitUntil(&history, &HistoryStore::changed, [&] { return !history.items().isEmpty(); });
    });
    const QString name = history.items().value(0).imageName.value_or(QString());
    return {ms, name.isEmpty() ? QStringLiteral("refused") : sizeOf(history.imagesFolder() + '/' + name)};
}

// The photo on the clipboard pasted onto a canvas, until its item is on the board.
Outcome pasteOnCanvas(const QByteArray &photo)
{
    Bench::BenchPlatform bench;
    FakePasteboard pasteboard;
    bench.pasteboard = &pasteboard;
    pasteboard.copyFromOtherApplication({{PasteboardType::jpeg, photo}});
    CanvasDocument document;
    const double ms = Bench::timed([&] {
        document.paste(pasteboard);
        waitUntil(&document.store(), &CanvasStore::stateChanged,
            [&] { return !document.store().items().isEmpty(); });
    });
    const auto item = document.store().items().value(0);
    const QString made = item.imageName ? sizeOf(document.store().folder() + '/' + *item.imageName)
                                        : QStringLiteral("refused");
    document.close();
    return {ms, made};
}

struct Run
{
    double ms = 0;
    double peakMB = 0;
    QString made;
    bool ended = false;
};

// One run of `body` in a process of its own; its peak comes from the kernel.
Run inChild(const std::function<Outcome()> &body)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        int argc = 1;
        char name[] = "photo";
        char *argv[] = {name, nullptr};
        QApplication app(argc, argv);
        const Outcome outcome = body();
        const QByteArray line = QByteArray::number(outcome.ms, 'f', 1) + ' ' + outcome.made.toUtf8();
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
    const QString line = QString::fromUtf8(buffer, int(std::max<ssize_t>(got, 0)));
    Run run;
    run.ms = line.section(QLatin1Char(' '), 0, 0).toDouble();
    run.made = line.section(QLatin1Char(' '), 1);
    run.peakMB = usage.ru_maxrss / 1024.0;
    run.ended = got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The median time of `runs` runs and the highest peak among them.
Run medianOf(int runs, const std::function<Run()> &once)
{
    std::vector<Run> all;
    for (int i = 0; i < Bench::runs(runs); ++i)
        all.push_back(once());
    std::sort(all.begin(), all.end(), [](const Run &a, const Run &b) { return a.ms < b.ms; });
    Run median = all.at(all.size() / 2);
    for (const Run &run : all) {
        median.peakMB = std::max(median.peakMB, run.peakMB);
        median.ended = median.ended && run.ended;
    }
    return median;
}

void print(const char *what, const Run &run, double referenceMs, double bareMB)
{
    std::printf("%-34s %9.1f ms  ratio %5.2f   peak %6.1f MB (bare %5.1f)   %s\n", what, run.ms,
        run.ms / referenceMs, run.peakMB, bareMB, qPrintable(run.made));
}

} // namespace

int main()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString convert = imageMagick();
    if (convert.isEmpty()) {
        std::printf("ImageMagick's convert is missing: scripts/setup-deps installs it\n");
        return 1;
    }
    const QSize size = Bench::sized(QSize(8000, 6000), QSize(640, 480));
    QTemporaryDir scratch;
    const QString jpegPath = scratch.filePath(QStringLiteral("photo.jpg"));
    const QString sizeText = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    if (!runProgram(convert,
            {QStringLiteral("-seed"), QStringLiteral("7"), QStringLiteral("-size"), sizeText,
                QStringLiteral("plasma:"), QStringLiteral("-quality"), QStringLiteral("92"), jpegPath})) {
        std::printf("ImageMagick could not make the photo\n");
        return 1;
    }
    QFile file(jpegPath);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray photo = file.readAll();
    file.close();

    const QString referencePath = scratch.filePath(QStringLiteral("reference.png"));
    const Run reference = medianOf(3, [&] {
        Run run;
        rusage usage {};
        run.ms = Bench::timed([&] {
            run.ended = runProgram(convert,
                {QStringLiteral("-limit"), QStringLiteral("thread"), QStringLiteral("1"), jpegPath,
                    QStringLiteral("-define"), QStringLiteral("png:compression-level=1"), referencePath},
                &usage);
        });
        run.peakMB = usage.ru_maxrss / 1024.0;
        run.made = sizeOf(referencePath);
        return run;
    });
    const Run bare = medianOf(3, [] { return inChild([] { return Outcome {0, QStringLiteral("-")}; }); });
    const Run history
        = medianOf(3, [&photo] { return inChild([&photo] { return recordInHistory(photo); }); });
    const Run canvas = medianOf(3, [&photo] { return inChild([&photo] { return pasteOnCanvas(photo); }); });

    std::printf("JPEG %s of fine detail (plasma), %.1f MB; median of %d runs, each in its own process;\n"
                "ratio to ImageMagick writing it as PNG at level 1 on one thread\n",
        qPrintable(sizeText), photo.size() / 1e6, Bench::runs(3));
    print("ImageMagick (reference)", reference, reference.ms, bare.peakMB);
    print("history records the photo", history, reference.ms, bare.peakMB);
    print("canvas paste places the photo", canvas, reference.ms, bare.peakMB);
    Bench::goal("history records it faster than ImageMagick", history.ms < reference.ms);
    Bench::goal("canvas paste places it faster than ImageMagick", canvas.ms < reference.ms);
    Bench::goal("both peak under 300 MB", history.peakMB < peakLimitMB && canvas.peakMB < peakLimitMB);
    const bool made = !history.made.startsWith(QLatin1String("refused")) && !history.made.isEmpty()
        && !canvas.made.startsWith(QLatin1String("refused")) && !canvas.made.isEmpty();
    return reference.ended && bare.ended && history.ended && canvas.ended && made ? 0 : 1;
}
