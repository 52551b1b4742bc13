// A drag step of a new stroke on a 600 x 400 note holding 1,000 marks of 50 points at zoom 1.5:
// the point added and the note's area of the board painted again, next to a bare QPainter drawing
// the 1,000 marks once. Goal: a step costs at most a tenth of the bare drawing, because the
// stored marks stay as one picture while the note's size, the zoom and its colours stay; an
// eraser step across the marks under 16 ms at the 95th percentile.

#include "bench_support.h"
#include "board_items.h"
#include "canvas/board/board_widget.h"
#include "canvas/board/canvas_view.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/document/canvas_settings.h"
#include "canvas/model/canvas_store.h"
#include "canvas/model/stroke_geometry.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>

namespace {

const int markCount = Bench::sized(1000, 40);
constexpr int pointsPerMark = 50;
constexpr double zoom = 1.5;

QList<NoteMark> marks()
{
    QList<NoteMark> all;
    QRandomGenerator random(7);
    for (int m = 0; m < markCount; ++m) {
        NoteMark mark = Bench::wanderingMark(random, pointsPerMark);
        mark.color = m % 3 == 0 ? QStringLiteral("black") : QStringLiteral("ink");
        all.append(mark);
    }
    return all;
}

void send(QWidget *widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Kept out of line so that a profiler can collect just the steps, the 200 pen steps and then the
// 100 eraser steps (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*dragStep*').
[[gnu::noinline]] void dragStep(QWidget *board, QPointF at)
{
    send(board, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::BenchPlatform platform;

    CanvasStore store(platform.scratch() + QStringLiteral("/board"));
    CanvasItem note;
    note.id = QUuid::createUuid();
    note.x = 20;
    note.y = 20;
    note.width = 600;
    note.height = 400;
    note.color = QStringLiteral("peach");
    note.title = QStringLiteral("Sketches");
    note.text = QStringLiteral("Ideas for the cover");
    note.marks = marks();
    store.setItems({note});
    CanvasViewport viewport;
    viewport.setStore(&store);
    viewport.setZoom(zoom);
    viewport.setPan(QSizeF(0, 0));
    CanvasSettings settings;
    QWidget window;
    window.resize(1440, 900);
    auto *view = new CanvasView(&store, &settings, &viewport, {}, {}, &window);
    view->resize(window.size());
    window.show();
    store.startDrawing(note.id);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    BoardWidget *board = view->board();
    board->repaint();

    // One stroke of many steps across the note; each step is timed through to the paint.
    const QRectF shown = viewport.view().toView(note.rect());
    const QPointF start = shown.topLeft() + QPointF(60, 200);
    // A drag of `count` steps, each timed through to the paint; the times sorted.
    const auto timedDrag = [&](int count, const std::function<QPointF(int)> &pointAt) {
        send(board, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        std::vector<double> times;
        for (int i = 1; i <= count; ++i) {
            const QPointF at = pointAt(i);
            times.push_back(Bench::timed([&] { dragStep(board, at); }));
        }
        send(board, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
        std::sort(times.begin(), times.end());
        return times;
    };
    const std::vector<double> steps
        = timedDrag(200, [&](int i) { return start + QPointF(i * 3.5, 40 * std::sin(i / 10.0)); });
    const double step = steps[steps.size() / 2];

    // The bare drawing: every mark stroked once on a picture of the note's size.
    const QList<NoteMark> all = marks();
    const double bare = Bench::medianMs(9, [&] {
        QImage image(shown.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(Qt::black, 2.5 * zoom, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        for (const NoteMark &mark : all) {
            QList<QPointF> points;
            for (qsizetype i = 0; i + 1 < mark.points.size(); i += 2)
                points.append(QPointF(mark.points[i] * image.width(), mark.points[i + 1] * image.height()));
            QPainterPath path;
            addSmoothStroke(path, points);
            painter.strokePath(path, pen);
        }
    });
    Bench::report("drag step (median of 200)", step, bare);
    std::printf("p95 step %.3f ms; marks stored after the stroke: %lld\n", steps[steps.size() * 95 / 100],
        qlonglong(store.items()[0].marks->size()));
    Bench::goal("drag step within a tenth of the bare drawing", step <= 0.1 * bare);

    // An eraser drag across the note: each step changes the note's marks, so the marks are drawn
    // again; the card, its text and its blurred shadow are not.
    store.setNotePen(NotePen {NotePen::Tool::Eraser, QStringLiteral("ink")});
    QCoreApplication::processEvents();
    const std::vector<double> erases
        = timedDrag(100, [&](int i) { return start + QPointF(i * 7.0, 60 * std::cos(i / 8.0)); });
    Bench::report("eraser step (median of 100)", erases[erases.size() / 2], bare);
    std::printf("p95 eraser step %.3f ms; marks stored after erasing: %lld\n",
        erases[erases.size() * 95 / 100], qlonglong(store.items()[0].marks->size()));
    Bench::goal("eraser step 95th percentile under 16 ms", erases[erases.size() * 95 / 100] <= 16);
    return 0;
}
