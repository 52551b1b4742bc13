#include "fuzz_support.h"
#include "history/picture_source.h"
#include "history/reducing_reader.h"

// The reducing reader: any program can offer any bytes under a picture type, and a PNG, TIFF
// or JPEG header is read with libpng, libtiff or libjpeg before anything else looks at it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::start();
    const QByteArray bytes = Fuzz::bytes(data, size);
    const auto reader = ReducingReader::open(bytes);
    if (!reader)
        return 0;
    const QSize whole = reader->size();
    Fuzz::check(!whole.isEmpty() && reader->channels() >= 1 && reader->channels() <= 4);
    // A declared size costs time as it is decoded, not memory: keep each run short.
    if (qint64(whole.width()) * whole.height() > 4'000'000)
        return 0;
    const QSize target = PictureSource::fittedSize(whole, 48);
    const QImage image = reader->image(target);
    Fuzz::check(image.isNull() || image.size() == target);
    // The encoder's path, from a reader of its own: a reader reads once.
    const auto again = ReducingReader::open(bytes);
    Fuzz::check(again != nullptr);
    const QByteArray png = again->png(whole, 72);
    Fuzz::check(png.isEmpty() || png.startsWith("\x89PNG"));
    return 0;
}
