// Loads, saves and edits a large canvas and compares with a bare parse and write of the
// same file. Goals: load and save within 2x the bare parse and write; one undo checkpoint
// of a 10,000-item canvas under 5 ms.

#include "bench_support.h"
#include "canvas/model/canvas_store.h"
#include "platform/fake/fake_platform.h"
#include "platform/file_utils.h"
#include "platform/json_format.h"
#include "platform/undo_manager.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

const int itemCount = Bench::sized(10000, 200);
const int rawCount = Bench::sized(200, 10);
const int runs = Bench::runs(10);

// The case follows from i % 7, and an arrow joins the two items before it, so ids must already
// hold every id up to i. Item 12 gives 12 % 7 = 5, an arrow from item 11, a piece of ink, to item
// 10, a frame.
CanvasItem makeItem(int i, const QList<QUuid> &ids)
{
    CanvasItem item;
    item.id = ids[i];
    // Integer division puts a hundred items in a row: item 250 lands at x = 50 * 130.5 = 6525 and
    // y = 2 * 110.25 = 220.5. The steps exceed 120 x 90, so no two items overlap.
    item.x = (i % 100) * 130.5;
    item.y = (i / 100) * 110.25;
    item.width = 120;
    item.height = 90;
    switch (i % 7) {
    case 0:
        item.imageName
            = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
        item.ratio = 1.3333333333333333;
        item.crop = QRectF(0.1, 0.1, 0.8, 0.75);
        break;
    case 1:
        item.text = QStringLiteral("A note with a few words on it, number %1").arg(i);
        item.color = QStringLiteral("yellow");
        item.title = QStringLiteral("Idea");
        item.marks
            = QList<NoteMark> {NoteMark {{0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, QStringLiteral("ink"), 2.5, {}}};
        break;
    case 2:
        item.text = QStringLiteral("Heading / subheading %1").arg(i);
        item.fill = QStringLiteral("clear");
        item.fontSize = 24;
        item.bold = true;
        item.textColor = QStringLiteral("#FFAA00");
        break;
    case 3:
        item.kind = QStringLiteral("frame");
        item.title = QStringLiteral("Section");
        break;
    case 4: {
        item.kind = QStringLiteral("ink");
        QList<double> stroke;
        for (int p = 0; p < 40; ++p)
            stroke.append((p % 10) / 10.0 + 0.01);
        item.strokes = QList<QList<double>> {stroke};
        item.color = QStringLiteral("blue");
        item.stroke = 3;
        break;
    }
    case 5:
        item.kind = QStringLiteral("arrow");
        item.from = ids[i - 1];
        item.to = ids[i - 2];
        break;
    default:
        item.kind = QStringLiteral("link");
        item.url = QStringLiteral("https://example.org/page/%1").arg(i);
        item.linkTitle = QStringLiteral("Example page");
        break;
    }
    return item;
}

// The ids are drawn before any item is built, so an arrow's ends carry the same ids as the items
// they name.
QByteArray makeCanvas()
{
    QList<QUuid> ids;
    for (int i = 0; i < itemCount; ++i)
        ids.append(QUuid::createUuid());
    QJsonArray array;
    for (int i = 0; i < itemCount; ++i)
        array.append(*toJson(makeItem(i, ids)));
    for (int i = 0; i < rawCount; ++i) {
        array.append(QJsonObject {{QStringLiteral("id"), JsonFormat::uuidString(QUuid::createUuid())},
            {QStringLiteral("kind"), QStringLiteral("sticker")}, {QStringLiteral("x"), i},
            {QStringLiteral("shine"), QJsonArray {1, 2, 3}}});
    }
    return JsonFormat::serialize(array);
}

// Counts only the processor time of the calling thread: sleeping, waiting for the disk and work
// done on other threads add nothing. A reading means something only as the difference of two taken
// on the same thread.
double threadMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The monotonic clock does not jump when the system time is set, and it goes on while this thread
// waits for others.
double wallMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Best of several runs, in milliseconds of this thread's processor time by default, so that
// other work on a busy machine does not count. Work spread over threads is timed on the wall
// clock, as the person waiting sees it.
double best(const std::function<void()> &body, double (*clock)() = threadMilliseconds, int count = runs)
{
    // Higher than any real run, so the first run replaces it; with a count of zero it would be
    // returned as it is.
    double fastest = 1e300;
    for (int i = 0; i < count; ++i) {
        const double start = clock();
        body();
        fastest = std::min(fastest, clock() - start);
    }
    return fastest;
}

void reportGoal(const char *goal, bool met)
{
    std::printf("goal: %-52s %s\n", goal, met ? "met" : "NOT met");
}

void report(const char *name, double ms, double bare = 0)
{
    if (bare > 0)
        std::printf("%-28s %9.2f ms   bare %8.2f ms   ratio %.2f\n", name, ms, bare, ms / bare);
    else
        std::printf("%-28s %9.2f ms\n", name, ms);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FakePlatform fake;
    QTemporaryDir dir;
    const QByteArray data = makeCanvas();
    FileUtils::writeAtomically(dir.filePath(QStringLiteral("canvas.json")), data);
    std::printf("canvas.json: %d items, %d raw entries, %lld bytes\n", itemCount, rawCount,
        static_cast<long long>(data.size()));

    QJsonDocument parsed;
    // Each bare figure uses the clock of the store's figure it is set against: wall time for parse
    // and load, thread time for write and save. The parse comes first because the bare write
    // encodes what it left in parsed.
    const double bareParse = best([&] { parsed = QJsonDocument::fromJson(data); }, wallMilliseconds);
    const double bareWrite = best([&] {
        FileUtils::writeAtomically(
            dir.filePath(QStringLiteral("bare.json")), parsed.toJson(QJsonDocument::Compact));
    });

    CanvasStore store(dir.path());
    UndoManager undo;
    undo.setLevelsOfUndo(150);
    store.setUndoManager(&undo);
    const double load = best([&] { store.load(); }, wallMilliseconds);
    report("load", load, bareParse);
    std::printf("  loaded %lld items, %lld raw, %d dropped\n", static_cast<long long>(store.items().size()),
        static_cast<long long>(store.preserved().size()), store.droppedCount());
    const double save = best([&] { store.saveItems(); });
    report("save", save, bareWrite);
    reportGoal("load within 2x the bare parse (wall clock)", load <= 2 * bareParse);
    reportGoal("save within 2x the bare write", save <= 2 * bareWrite);

    report("select all", best([&] { store.selectAll(); }));
    // The checkpoint itself shares the list; its cost shows in the first edit after it,
    // which must copy the list once.
    const QUuid first = store.items().first().id;
    // The counter gives each run a new title, so no run sets the one already there.
    int edit = 0;
    report("checkpoint and one edit", best([&] {
        store.setTitle(first, QString::number(++edit));
        fake.fakeMainQueue.runPending();
    }));
    report("move selection", best([&] {
        store.moveSelection(1, 1);
        fake.fakeMainQueue.runPending();
    }));
    report("closure of one item", best([&] { store.selectionClosure({first}); }));
    // Without this the whole canvas would still be selected, and the runs below would copy all of
    // it.
    store.select(first);
    report("duplicate one", best([&] {
        store.duplicateSelection();
        fake.fakeMainQueue.runPending();
    }));
    store.selectAll();
    // Runs once, because each run adds copies of all that is selected and the next would work on a
    // larger canvas.
    report("duplicate all",
        best(
            [&] {
                store.duplicateSelection();
                fake.fakeMainQueue.runPending();
            },
            threadMilliseconds, 1));
    // Each run goes one step further back, starting from the newest edit, so the runs time
    // different steps and the fastest counts.
    report("undo", best([&] { undo.undo(); }));
    // Must follow the undos, which supply the steps there are to redo.
    report("redo", best([&] { undo.redo(); }));
    return 0;
}
