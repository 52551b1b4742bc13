// Pasting 40 large JPEG files onto a canvas on the real queues, against normalising the same
// files in a bare loop; the longest single turn of the main thread meanwhile (goal < 50 ms),
// and the longest it went without a turn (which a loaded machine lengthens).
#include "bench_support.h"
#include "canvas/document/canvas_document.h"
#include "canvas/model/canvas_store.h"
#include "history/png_normalizer.h"
#include "platform/fake/fake_pasteboard.h"
#include "platform/main_queue.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QUrl>
#include <optional>

namespace {

const int fileCount = Bench::sized(40, 2);

// 12 megapixels with detail everywhere, as a camera would give.
QByteArray cameraJpeg()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 4000, 3000);
    gradient.setColorAt(0, Qt::darkGreen);
    gradient.setColorAt(1, Qt::white);
    painter.fillRect(image.rect(), gradient);
    QRandomGenerator random(11);
    for (int i = 0; i < 3000; ++i) {
        painter.setPen(QColor::fromRgb(random.generate()));
        painter.drawEllipse(
            QPointF(random.bounded(4000), random.bounded(3000)), random.bounded(150), random.bounded(150));
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// Beats on the main queue every millisecond and keeps the longest gap between beats.
class Heartbeat
{
public:
    void start()
    {
        m_running = true;
        m_timer.start();
        beat();
    }
    void stop() { m_running = false; }
    double longestGapMs() const { return m_longest; }

private:
    void beat()
    {
        const double now = double(m_timer.nsecsElapsed()) / 1e6;
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        if (m_running)
            platform().mainQueue->asyncAfter(0.001, [this] { beat(); });
    }

    QElapsedTimer m_timer;
    double m_last = 0;
    double m_longest = 0;
    bool m_running = false;
};

// Times each event the main thread handles at the top level: one turn of its loop.
class TurnTimingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth > 0 || !m_timing)
            return QApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer turn;
        turn.start();
        const bool handled = QApplication::notify(receiver, event);
        m_longest = std::max(m_longest, double(turn.nsecsElapsed()) / 1e6);
        --m_depth;
        return handled;
    }

    void setTiming(bool timing) { m_timing = timing; }
    double longestTurnMs() const { return m_longest; }

private:
    int m_depth = 0;
    bool m_timing = false;
    double m_longest = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TurnTimingApplication app(argc, argv);
    Bench::BenchPlatform bench;
    FakePasteboard pasteboard;
    bench.pasteboard = &pasteboard;

    const QByteArray jpeg = cameraJpeg();
    QList<QUrl> files;
    for (int i = 0; i < fileCount; ++i) {
        const QString path = bench.scratch() + QStringLiteral("/photo-%1.jpg").arg(i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
            return 1;
        files.append(QUrl::fromLocalFile(path));
    }
    QByteArrayList lines;
    for (const QUrl &url : files)
        lines.append(url.toEncoded());
    pasteboard.copyFromOtherApplication({{PasteboardType::fileURL, lines.join("\r\n")}});

    QElapsedTimer bare;
    bare.start();
    for (const QUrl &url : files) {
        QFile file(url.toLocalFile());
        if (file.open(QIODevice::ReadOnly))
            normalizedPNGData(file.readAll());
    }
    const double bareMs = double(bare.nsecsElapsed()) / 1e6;

    CanvasDocument document;
    QEventLoop loop;
    QObject::connect(&document.store(), &CanvasStore::stateChanged, &loop, [&] {
        if (document.store().items().size() == fileCount)
            loop.quit();
    });
    Heartbeat heartbeat;
    QElapsedTimer pasting;
    pasting.start();
    heartbeat.start();
    app.setTiming(true);
    document.paste(pasteboard);
    loop.exec();
    const double pasteMs = double(pasting.nsecsElapsed()) / 1e6;
    app.setTiming(false);
    heartbeat.stop();

    std::printf(
        "paste of %d JPEG files of 4000 x 3000 on the real queues; baseline = normalising them in a loop\n",
        fileCount);
    Bench::report("until the last picture is on the canvas", pasteMs, bareMs);
    std::printf("%-44s %10.3f ms   goal < 50 ms: %s\n", "longest main-thread turn", app.longestTurnMs(),
        app.longestTurnMs() < 50 ? "met" : "not met");
    Bench::report("longest gap between main-thread turns", heartbeat.longestGapMs());
    // No controller autosaves this canvas: saved as a user keeps a canvas, or closing would keep
    // its folder as edits no save could write. The save goes after the undo step of the last
    // picture closes, at the end of its pass: an edit counted after the save began stays unsaved.
    std::optional<DocumentError> saved;
    QEventLoop saving;
    platform().mainQueue->async([&] {
        document.saveToUrl(QUrl::fromLocalFile(bench.scratch() + QStringLiteral("/pasted.dorel")),
            SaveOperation::SaveAs, [&](const DocumentError &error) {
                saved = error;
                saving.quit();
            });
    });
    saving.exec();
    document.close();
    return *saved ? 1 : 0;
}
