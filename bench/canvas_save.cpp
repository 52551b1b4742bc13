// The debounced save of a canvas as the UI thread lives it: a board of 5,000 items and a note
// holding 1,500 marks of 50 points, each changed and then left alone for the write delay. The
// time is what the UI thread spends from the delay's end until it is free again, next to a bare
// compact encoding and atomic write of the same items on one thread; the whole save, until the
// file is on disk, is printed beside it. Goal: the UI thread's share of a save under 16 ms.

#include "bench_support.h"
#include "board_items.h"
#include "canvas/model/canvas_store.h"
#include "platform/fake/fake_platform.h"
#include "platform/file_utils.h"
#include "platform/json_format.h"
#include "platform/undo_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <cmath>

namespace {

const int boardItems = Bench::sized(5000, 200);
const int markCount = Bench::sized(1500, 60);
constexpr int pointsPerMark = 50;
const int runs = Bench::runs(15);

QList<CanvasItem> boardOfItems()
{
    QList<CanvasItem> items;
    for (int i = 0; i < boardItems; ++i) {
        CanvasItem item = Bench::gridItem(i);
        switch (i % 4) {
        case 0:
            item.imageName
                = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
            item.ratio = 1.5;
            break;
        case 1:
            item.text = QStringLiteral("Note %1 with a few words on it").arg(i);
            item.title = QStringLiteral("Title");
            item.color = QStringLiteral("sky");
            break;
        case 2:
            item.text = QStringLiteral("A plain card of copied text that wraps over lines.");
            break;
        default:
            item.kind = QStringLiteral("ink");
            item.strokes = QList<QList<double>> {{0.1, 0.2, 0.35, 0.4, 0.5, 0.65, 0.7, 0.8}};
            item.color = QStringLiteral("blue");
            item.stroke = 3;
            break;
        }
        items.append(item);
    }
    return items;
}

QList<CanvasItem> drawnNote(QRandomGenerator &random)
{
    CanvasItem note;
    note.id = QUuid::createUuid();
    note.width = 600;
    note.height = 400;
    note.color = QStringLiteral("peach");
    note.text = QStringLiteral("Ideas for the cover");
    QList<NoteMark> marks;
    for (int m = 0; m < markCount; ++m)
        marks.append(Bench::wanderingMark(random, pointsPerMark));
    note.marks = marks;
    return {note};
}

// What a plain program pays: the same items encoded by Qt's own writer and written atomically.
double bareSave(const QList<CanvasItem> &items, const QString &file)
{
    QJsonArray array;
    for (const CanvasItem &item : items)
        array.append(*toJson(item));
    return Bench::medianMs(runs, [&] { FileUtils::writeAtomically(file, JsonFormat::serialize(array)); });
}

struct SaveTimes
{
    double uiThread = 0;
    double uiThreadMax = 0;
    double toDisk = 0;
};

// `change` makes one edit; the clock then runs through the write delay on the UI thread.
SaveTimes debouncedSaves(FakePlatform &fake, CanvasStore &store, const std::function<void()> &change)
{
    std::vector<double> ui;
    std::vector<double> disk;
    for (int i = 0; i < runs; ++i) {
        change();
        QElapsedTimer whole;
        whole.start();
        ui.push_back(Bench::timed([&] { fake.advance(CanvasStore::writeDelay); }));
        store.finishSaves();
        disk.push_back(double(whole.nsecsElapsed()) / 1e6);
    }
    std::sort(ui.begin(), ui.end());
    std::sort(disk.begin(), disk.end());
    return {ui[ui.size() / 2], ui.back(), disk[disk.size() / 2]};
}

void run(FakePlatform &fake, const char *name, const QList<CanvasItem> &items,
    const std::function<void(CanvasStore &)> &change)
{
    QTemporaryDir folder;
    const double bare = bareSave(items, folder.filePath(QStringLiteral("bare.json")));
    CanvasStore store(folder.filePath(QStringLiteral("board")));
    UndoManager undo;
    undo.setLevelsOfUndo(150);
    store.setUndoManager(&undo);
    store.setItems(items);
    const SaveTimes times = debouncedSaves(fake, store, [&] { change(store); });
    const qint64 bytes = QFileInfo(QDir(store.folder()).filePath(QStringLiteral("canvas.json"))).size();
    std::printf("%s: %lld bytes\n", name, static_cast<long long>(bytes));
    Bench::report("  UI thread per debounced save", times.uiThread, bare);
    Bench::report("  UI thread, slowest of the runs", times.uiThreadMax);
    Bench::report("  whole save, file on disk", times.toDisk, bare);
    Bench::goal(qPrintable(QStringLiteral("%1: UI thread's share under 16 ms").arg(QLatin1String(name))),
        times.uiThread < 16);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FakePlatform fake;
    // The write delay runs on the virtual clock, the writer on its real thread.
    ThreadDispatcher threads;
    fake.dispatcher = &threads;

    const QList<CanvasItem> board = boardOfItems();
    run(fake, "board of 5,000 items", board, [&board](CanvasStore &store) {
        store.select(board[std::size_t(QRandomGenerator::global()->bounded(boardItems))].id);
        store.moveSelection(1, 0);
    });
    QRandomGenerator random(7);
    const QList<CanvasItem> note = drawnNote(random);
    run(fake, "note of 1,500 marks", note, [&](CanvasStore &store) {
        store.addNoteMark(note.first().id, Bench::wanderingMark(random, pointsPerMark));
    });
    threads.waitForDone();
    return 0;
}
