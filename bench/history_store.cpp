// Loading, capturing, pinning, trimming and saving the history at realistic sizes.
#include "history/history_store.h"
#include "bench_support.h"
#include "platform/file_utils.h"
#include "platform/serial_queue.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace {

// Builds a repeatable mix from the index: of every ten entries one is an image, one a pair of file
// paths and eight are text, so 5,000 entries hold 500, 500 and 4,000. Only the UUIDs differ
// between runs.
QList<ClipItem> sampleHistory(int count)
{
    QList<ClipItem> items;
    for (int i = 0; i < count; ++i) {
        ClipItem item;
        item.id = QUuid::createUuid();
        // Each entry is 37.5 seconds older than the one before it, so the list runs newest first.
        item.date = Timestamp {800000000.0 - i * 37.5};
        switch (i % 10) {
        case 0:
            item.kind = ClipKind::Image;
            item.imageName
                = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
            break;
        case 1:
            item.kind = ClipKind::File;
            item.text = QStringLiteral("/home/user/Documents/report-%1.pdf\n/home/user/Pictures/photo-%1.jpg")
                            .arg(i);
            break;
        default:
            item.text = QStringLiteral(
                "Copied text number %1 with a link https://example.org/page/%1 and some words")
                            .arg(i)
                            .repeated(1 + i % 3);
        }
        // Hashing the index gives every entry its own fingerprint, image entries without text
        // included.
        item.fingerprint = FileUtils::sha256Hex(QByteArray::number(i));
        item.sourceApp = QStringLiteral("Application %1").arg(i % 7);
        // Multiples of 25 end in 0 or 5, so the pinned entries are images or texts, never files;
        // 5,000 entries give 200 pins.
        if (i % 25 == 0) {
            item.pinned = true;
            item.pinnedAt = item.date;
            item.label = QStringLiteral("Label %1").arg(i);
            item.labelColor = QStringLiteral("teal");
        }
        items.append(item);
    }
    return items;
}

// Loads a store from a file of `count` entries; returns the bare parse time of its bytes.
double benchLoad(int count)
{
    HistoryStore::resetDataFolderForTesting();
    const QString folder = HistoryStore::dataFolder();
    QDir().mkpath(folder);
    const QByteArray bytes = encodeHistory(sampleHistory(count));
    FileUtils::writeAtomically(folder + QStringLiteral("/items.json"), bytes);

    const double bare = Bench::medianMs(15, [&] { QJsonDocument::fromJson(bytes); });
    // Each run builds and destroys a whole store, so the figure covers both.
    const double load = Bench::medianMs(15, [] { HistoryStore store; });
    const QByteArray label = "load " + QByteArray::number(count) + " entries ("
        + QByteArray::number(bytes.size() / 1024) + " KiB)";
    Bench::report(label.constData(), load, bare);
    return bare;
}

struct Spread
{
    double mean = 0;
    double max = 0;
};

// Times each call on its own, so that one slow call shows in `max`. The mean grows by `ms / count`
// per call: calls of 1 and 3 ms add 0.5 and 1.5, giving 2, with a maximum of 3. A count of zero
// leaves both at 0.
Spread timeEach(int count, const std::function<void(int)> &body)
{
    Spread spread;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        body(i);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        spread.mean += ms / count;
        spread.max = std::max(spread.max, ms);
    }
    return spread;
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before the application object, which picks its platform plugin while being
    // constructed; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Bench::BenchPlatform bench;

    std::printf("history store: median or mean per operation; baseline = bare QJsonDocument parse of the "
                "same file\n");
    const int entries = Bench::sized(5000, 200);
    const int adds = Bench::sized(1000, 20);
    const int pacedAdds = Bench::sized(200, 5);
    benchLoad(entries / 10);
    // The larger load runs last because its file is the one the store below starts from; its parse
    // time is the baseline for every later report.
    const double bare = benchLoad(entries);

    // The 5,000-entry history stays whole: the limit is raised so that adds do not trim.
    bench.memoryDefaults().setInt(HistoryKeys::historyLimit, 100000);
    HistoryStore store;
    const Spread add = timeEach(adds, [&store](int i) {
        store.addText(QStringLiteral("A new copy %1 ").arg(i).repeated(4), QStringLiteral("Bench"));
    });
    Bench::report("add text to 5,000 entries, back to back (mean)", add.mean, bare);
    Bench::report("add text to 5,000 entries, back to back (worst)", add.max, bare);
    // As copies come in practice: the previous write has finished.
    double paced = 0;
    for (int i = 0; i < pacedAdds; ++i) {
        // Drained outside the timed call, so waiting for the earlier write is not counted as part
        // of the add.
        HistoryStore::saveQueue().drain();
        paced += timeEach(1,
                     [&store, i](int) {
                         store.addText(QStringLiteral("A paced copy %1").arg(i), QStringLiteral("Bench"));
                     })
                     .mean
            / pacedAdds;
    }
    Bench::report("add text to 6,000 entries, writer idle (mean)", paced, bare);

    // Ids are collected before any pin changes, so the toggles reach the same entries even if
    // their positions shift. The highest index is 999 * 5 = 4995, within the loaded entries alone.
    QList<QUuid> ids;
    for (int i = 0; i < adds; ++i)
        ids.append(store.items().at(i * 5).id);
    // Two passes over the ids: calls 3 and 1003 toggle the same entry, so the second pass undoes
    // the first.
    const Spread pin = timeEach(adds * 2, [&](int i) { store.togglePin(ids.at(i % adds)); });
    Bench::report("pin or unpin in 6,000 entries (mean)", pin.mean, bare);

    const double save = Bench::medianMs(15, [&store] { store.save(); });
    Bench::report("save, main thread share", save, bare);
    const QString scratchFile = bench.scratch() + QStringLiteral("/items-copy.json");
    // Runs the encoding and the write directly on this thread to time them, into a scratch copy
    // that leaves the store's own file alone.
    const double write
        = Bench::medianMs(5, [&] { FileUtils::writeAtomically(scratchFile, encodeHistory(store.items())); });
    Bench::report("save, encode and write on the save queue", write, bare);

    bench.memoryDefaults().setInt(HistoryKeys::historyLimit, 200);
    // Timed once, since after this add the long list is gone. The label below reads the size
    // afterwards to show what was left.
    const Spread trim = timeEach(1, [&store](int) { store.addText(QStringLiteral("trims"), std::nullopt); });
    const QByteArray trimmed
        = "trim 6,001 entries to the limit (" + QByteArray::number(store.items().size()) + " left)";
    Bench::report(trimmed.constData(), trim.mean, bare);

    // Lets queued saves finish before the store, the bench platform and the application are
    // destroyed, in that order.
    HistoryStore::saveQueue().drain();
    return 0;
}
