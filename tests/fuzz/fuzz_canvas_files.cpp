#include "canvas/model/canvas_store.h"
#include "fuzz_support.h"

#include <QDir>

// "canvas.json" and "board.json" of a working folder, split at the first zero byte: what
// loads must save, and a second load of the saved files must drop nothing more.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::start();
    const QByteArray input = Fuzz::bytes(data, size);
    const qsizetype split = input.indexOf('\0');
    const QString folder = Fuzz::scratch().filePath(QStringLiteral("canvas"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    Fuzz::writeScratch(QStringLiteral("canvas/canvas.json"), split < 0 ? input : input.left(split));
    Fuzz::writeScratch(QStringLiteral("canvas/board.json"), split < 0 ? QByteArray() : input.mid(split + 1));
    CanvasStore store(folder);
    store.load();
    const QList<CanvasItem> items = store.items();
    if (!store.saveItems() || !store.saveMeta())
        return 0;
    store.load();
    Fuzz::check(store.droppedCount() == 0);
    Fuzz::check(store.items() == items);
    return 0;
}
