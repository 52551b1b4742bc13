#include "fuzz_support.h"
#include "thumbnail_provider.h"

// The thumbnailer's reader: a file manager hands it any file named ".dorel".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::start();
    const QString path = Fuzz::writeScratch(QStringLiteral("thumbnail.dorel"), Fuzz::bytes(data, size));
    const QImage image = Glimmerel::ThumbnailProvider::thumbnail(path, QSize(256, 256));
    Fuzz::check(image.isNull() || (image.width() <= 256 && image.height() <= 256));
    return 0;
}
