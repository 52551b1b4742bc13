// Types 200 keystrokes into a text box on a 1440 x 900 board of 5,000 items, timing each
// keystroke through to the board's next paint, beside the same keystrokes into a bare QTextEdit
// set up as the box's editor (text area, font, wrapping). Goal: within 1.5x the bare editor, and no
// item of the board rendered again while typing.

#include "bench_support.h"
#include "board_items.h"
#include "canvas/board/board_widget.h"
#include "canvas/board/canvas_view.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/board/item_editors.h"
#include "canvas/document/canvas_settings.h"
#include "canvas/model/canvas_store.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextEdit>
#include <cstdio>

namespace {

const int keystrokes = Bench::sized(200, 10);

QList<CanvasItem> board(int count)
{
    QList<CanvasItem> items;
    for (int i = 0; i < count; ++i) {
        CanvasItem item = Bench::gridItem(i);
        item.text = QStringLiteral("Item %1").arg(i);
        if (i % 2 == 0)
            item.color = QStringLiteral("sky");
        else
            item.fill = QStringLiteral("clear");
        items.append(item);
    }
    return items;
}

// Milliseconds per keystroke, each through to a paint of `painted`.
std::vector<double> type(QWidget *target, QWidget *painted)
{
    std::vector<double> times;
    for (int i = 0; i < keystrokes; ++i) {
        const QString text(QChar(u'a' + i % 26));
        const int key = Qt::Key_A + i % 26;
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
        QCoreApplication::processEvents();
        painted->repaint();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::BenchPlatform platform;

    CanvasStore store(platform.scratch() + QStringLiteral("/board"));
    QList<CanvasItem> items = board(5000);
    const QUuid box = items[1].id;
    items[1].text = QString();
    store.setItems(items);
    CanvasViewport viewport;
    viewport.setStore(&store);
    CanvasSettings settings;
    QWidget window;
    window.resize(1440, 900);
    auto *view = new CanvasView(&store, &settings, &viewport, {}, {}, &window);
    view->resize(window.size());
    window.show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    store.setEditingID(box);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    BoardWidget *boardWidget = view->board();
    QTextEdit *editor = boardWidget->editors().textEditor();
    if (!editor) {
        std::fprintf(stderr, "no editor\n");
        return 1;
    }
    // Typing starts once the board has made what it shows: the renderings left from opening it
    // are made a few per frame and would otherwise be timed as typing.
    QElapsedTimer settling;
    settling.start();
    while (boardWidget->pendingRenderings() > 0 && settling.elapsed() < 20000) {
        boardWidget->repaint();
        QCoreApplication::processEvents();
    }
    if (boardWidget->pendingRenderings() > 0) {
        std::fprintf(stderr, "the board did not settle\n");
        return 1;
    }
    boardWidget->repaint();
    boardWidget->resetRebuildCount();
    // The editor is transparent: its repaint paints the board beneath it first.
    const std::vector<double> onBoard = type(editor, editor->viewport());
    const int rebuilds = boardWidget->rebuildCount();

    // Set up as the box's editor is, so that both lay out and shape the same text alike.
    // In a window of the board's size, as the box's editor is.
    QWidget bareWindow;
    bareWindow.resize(window.size());
    QTextEdit bare(&bareWindow);
    bare.setFrameShape(QFrame::NoFrame);
    bare.setAcceptRichText(false);
    bare.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bare.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bare.setLineWrapMode(editor->lineWrapMode());
    bare.setWordWrapMode(editor->wordWrapMode());
    bare.document()->setDocumentMargin(editor->document()->documentMargin());
    bare.setFont(editor->font());
    bare.document()->setDefaultFont(editor->font());
    bare.resize(editor->viewport()->size());
    bareWindow.show();
    QCoreApplication::processEvents();
    const std::vector<double> alone = type(&bare, bare.viewport());

    const auto median = [](const std::vector<double> &t) { return t[t.size() / 2]; };
    const auto p95 = [](const std::vector<double> &t) { return t[t.size() * 95 / 100]; };
    std::printf(
        "keystroke to paint, ms   board: median %.3f p95 %.3f   bare QTextEdit: median %.3f p95 %.3f\n",
        median(onBoard), p95(onBoard), median(alone), p95(alone));
    std::printf("ratio (median) %.2fx; renderings made again while typing: %d\n",
        median(onBoard) / median(alone), rebuilds);
    Bench::goal("keystroke to paint within 1.5x", median(onBoard) <= 1.5 * median(alone));
    Bench::goal("no rendering made again while typing", rebuilds == 0);
    return 0;
}
