// One step of moving a 200-item selection on a board of 5,000 items and 1,000 arrows (the
// closure's drafts, the arrows' ends and Qt's repaint of what the step changed, through the
// backing store of a shown 1280 x 800 window), beside a bare QPainter loop drawing every
// rectangle and line of the whole board; and one more point of a 2,000-point pen stroke, beside a
// bare QPainter stroking that path once. Goal: a move step within 2x its baseline at the median
// and under 16 ms at the 95th percentile; a stroke point within 1.5x its baseline.

#include "canvas/board/item_gestures.h"
#include "bench_support.h"
#include "canvas/board/arrows_layer.h"
#include "canvas/board/board_widget.h"
#include "canvas/board/canvas_view.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/board/draw_overlay.h"
#include "canvas/document/canvas_settings.h"
#include "canvas/model/canvas_store.h"
#include "canvas/model/stroke_geometry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr QSize boardSize(1280, 800);
const int itemCount = Bench::sized(5000, 300);
const int arrowCount = Bench::sized(1000, 60);
const int selected = Bench::sized(200, 20);
const int steps = Bench::sized(60, 3);
const int strokePoints = Bench::sized(2000, 50);

QList<CanvasItem> boardItems()
{
    QList<CanvasItem> items;
    const int columns = 100;
    for (int i = 0; i < itemCount; ++i) {
        CanvasItem item;
        item.id = QUuid::createUuid();
        item.x = (i % columns) * 130;
        item.y = (i / columns) * 110;
        item.width = 110;
        item.height = 90;
        item.text = QStringLiteral("Card %1").arg(i);
        if (i % 2)
            item.color = QStringLiteral("sky");
        items.append(item);
    }
    for (int i = 0; i < arrowCount; ++i) {
        CanvasItem arrow;
        arrow.id = QUuid::createUuid();
        arrow.kind = QStringLiteral("arrow");
        // Neighbours, so that many arrows touch the moving selection.
        const int from = (i * 5) % itemCount;
        arrow.from = items[from].id;
        arrow.to = items[(from + 1) % itemCount].id;
        arrow.width = 1;
        arrow.height = 1;
        items.append(arrow);
    }
    return items;
}

// The share of the board's area Qt asks it to repaint.
class RepaintedArea : public QObject
{
public:
    explicit RepaintedArea(QWidget *board)
        : m_board(board)
    {
        board->installEventFilter(this);
    }
    double share = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            double area = 0;
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                area += double(r.width()) * r.height();
            share += area / (double(m_board->width()) * m_board->height());
        }
        return false;
    }

private:
    QWidget *m_board;
};

void moveStep(const QString &folder)
{
    CanvasStore store(folder);
    store.isScratch = true;
    CanvasViewport viewport;
    viewport.setStore(&store);
    CanvasSettings settings;
    QWidget window;
    window.resize(boardSize);
    CanvasView view(&store, &settings, &viewport, {}, {}, &window);
    view.resize(boardSize);
    BoardWidget &board = *view.board();
    const QList<CanvasItem> items = boardItems();
    store.setItems(items);
    // The selection: the first 200 cards, the top rows of the board.
    QSet<QUuid> selection;
    for (int i = 0; i < selected; ++i)
        selection.insert(items[i].id);
    store.setSelectedIDs(selection);
    RepaintedArea repainted(&board);
    window.show();
    // Settled before moving, shown and with every rendering made: the frames that finish the
    // first paint are not move steps.
    QElapsedTimer waited;
    waited.start();
    int settledFrames = 0;
    while (settledFrames < 10 && waited.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        settledFrames = repainted.share > 0 && board.pendingRenderings() == 0 ? settledFrames + 1 : 0;
    }
    QImage image(boardSize, QImage::Format_ARGB32_Premultiplied);

    // The pointer takes the first card, as the board's item gestures see it.
    ItemGestures &gestures = board.itemGestures();
    const QPointF grabbed = items[0].rect().center();
    gestures.press(items[0].id, grabbed, {});
    repainted.share = 0;
    std::vector<double> moves;
    std::vector<double> bare;
    for (int step = 1; step <= steps; ++step) {
        const QPointF offset(step * 3, step * 1.5);
        moves.push_back(Bench::timed([&] {
            gestures.move(grabbed + offset);
            board.runUpdate();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        }));
        // The same rectangles and arrow lines, drawn plainly.
        const BoardState state = board.state();
        const QList<ArrowsLayer::Arrow> arrows = ArrowsLayer(state).arrows(state.view);
        const QList<CanvasItem> laidOut = board.laidOut();
        bare.push_back(Bench::timed([&] {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillRect(image.rect(), Qt::black);
            for (const CanvasItem &item : laidOut) {
                const QRectF r = state.view.toView(shownRect(state, item));
                if (r.intersects(QRectF(image.rect())))
                    painter.fillRect(r, QColor(60, 60, 70));
            }
            painter.setPen(QPen(Qt::white, 1.5));
            for (const ArrowsLayer::Arrow &arrow : arrows)
                painter.drawLine(arrow.from, arrow.to);
        }));
    }
    gestures.release(grabbed + QPointF(steps * 3, steps * 1.5));
    std::sort(moves.begin(), moves.end());
    std::sort(bare.begin(), bare.end());
    std::printf("\n%d items, %d arrows, %d selected, board %d x %d\n", itemCount, arrowCount, selected,
        boardSize.width(), boardSize.height());
    Bench::report("move step, median", moves[moves.size() / 2], bare[bare.size() / 2]);
    Bench::report("move step, 95th percentile", moves[moves.size() * 95 / 100], bare[bare.size() * 95 / 100]);
    std::printf("the board repainted %.0f%% of its area per step\n", 100 * repainted.share / steps);
    Bench::goal("move step median within 2x", moves[moves.size() / 2] <= 2 * bare[bare.size() / 2]);
    Bench::goal("move step 95th percentile under 16 ms", moves[moves.size() * 95 / 100] <= 16);
}

void strokePoint(const QString &folder)
{
    CanvasStore store(folder);
    store.isScratch = true;
    CanvasViewport viewport;
    viewport.setStore(&store);
    viewport.setSize(QSizeF(boardSize));
    viewport.setDrawTool(CanvasViewport::DrawTool::Pen);
    DrawOverlay overlay(&store, &viewport);
    overlay.resize(boardSize);
    QImage image(boardSize, QImage::Format_ARGB32_Premultiplied);

    const auto pointAt
        = [](int i) { return QPointF(640 + 500 * std::sin(i * 0.013), 400 + 300 * std::cos(i * 0.021)); };
    const auto send = [&](QEvent::Type type, QPointF at) {
        QMouseEvent event(type, at, at, Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
        QApplication::sendEvent(&overlay, &event);
    };
    send(QEvent::MouseButtonPress, pointAt(0));
    for (int i = 1; i < strokePoints; ++i)
        send(QEvent::MouseMove, pointAt(i));

    std::vector<double> points;
    std::vector<double> bare;
    for (int i = strokePoints; i < strokePoints + steps; ++i) {
        points.push_back(Bench::timed([&] {
            send(QEvent::MouseMove, pointAt(i));
            image.fill(Qt::transparent);
            overlay.render(&image);
        }));
        QList<QPointF> onBoard;
        for (int k = 0; k <= i; ++k)
            onBoard.append(pointAt(k));
        bare.push_back(Bench::timed([&] {
            image.fill(Qt::transparent);
            QPainterPath path;
            addSmoothStroke(path, onBoard);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.strokePath(
                path, QPen(Qt::black, viewport.strokeWidth(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }));
    }
    send(QEvent::MouseButtonRelease, pointAt(strokePoints + steps));
    std::sort(points.begin(), points.end());
    std::sort(bare.begin(), bare.end());
    std::printf(
        "\npen stroke of %d points, board %d x %d\n", strokePoints, boardSize.width(), boardSize.height());
    Bench::report("one more point, median", points[points.size() / 2], bare[bare.size() / 2]);
    Bench::goal("one more point within 1.5x", points[points.size() / 2] <= 1.5 * bare[bare.size() / 2]);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::BenchPlatform platform;
    moveStep(platform.scratch());
    strokePoint(platform.scratch());
    return 0;
}
