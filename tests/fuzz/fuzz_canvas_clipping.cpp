/*
 * Pastes each decodable input into a fresh store and aborts if a file left in the folder has an
 * unaccepted name or a stored item is invalid.
 */
#include "canvas/model/canvas_clipping.h"
#include "canvas/model/canvas_store.h"
#include "fuzz_support.h"

#include <QDir>

// The private clipboard type, which any program can offer: decoded, then pasted.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::start();
    const auto clipping = decodeClipping(Fuzz::bytes(data, size));
    if (!clipping)
        return 0;
    const QString folder = Fuzz::scratch().filePath(QStringLiteral("paste"));
    // The scratch folder outlives a run, so files of an earlier input would otherwise be checked
    // as this one's.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    CanvasStore store(folder);
    store.paste(clipping->items, clipping->pictures, QRectF(0, 0, 1000, 800));
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        Fuzz::check(isValidPictureName(name));
    for (const CanvasItem &item : store.items())
        Fuzz::check(item.isValid());
    return 0;
}
