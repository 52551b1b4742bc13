// Times key presses and wheel steps sent to a text field of a window that is no canvas, with
// and without the canvas window manager's application-wide event watch. The watch runs for
// every event of the application, so it must leave at once when the event is not a canvas's.
#include "bench_support.h"
#include "canvas/document/canvas_controller.h"
#include "canvas/document/canvas_document_controller.h"
#include "canvas/document/canvas_settings.h"
#include "platform/document.h"
#include "platform/fake/fake_platform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const int eventCount = Bench::sized(200'000, 2000);
const int rounds = Bench::runs(5);

// Half key presses, half wheel steps, as the windowing system delivers them.
double sendEvents(QLineEdit &field)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < eventCount / 2; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QSpontaneKeyEvent::setSpontaneous(&press);
        qApp->notify(&field, &press);
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(&field, &wheel);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        qputenv(name, (scratch.path() + QLatin1Char('/') + QLatin1String(name)).toUtf8());
    QApplication app(argc, argv);
    FakePlatform platform;
    CanvasDocumentController documents;
    // One canvas is open, so the watch has canvases to tell apart from the field's window.
    documents.openUntitledDocumentAndDisplay();

    QLineEdit field(QStringLiteral("some text in another window"));
    field.show();
    QApplication::setActiveWindow(&field);
    field.setFocus();
    QApplication::processEvents();

    std::vector<double> bare;
    std::vector<double> watched;
    for (int round = 0; round < rounds; ++round) {
        bare.push_back(sendEvents(field));
        auto controller = std::make_unique<CanvasController>();
        watched.push_back(sendEvents(field));
    }
    const double bareMs = median(bare);
    const double watchedMs = median(watched);
    std::printf(
        "%d key and wheel events to a text field of another window (median of %d)\n", eventCount, rounds);
    std::printf("  without the canvas watch: %8.1f ms\n", bareMs);
    std::printf("  with the canvas watch:    %8.1f ms\n", watchedMs);
    std::printf("  ratio: %.3fx (goal <= 1.1x)\n", watchedMs / bareMs);
    for (Document *document : documents.documents())
        document->close();
    CanvasSettings::resetShared();
    return 0;
}
