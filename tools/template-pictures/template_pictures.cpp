// Paints the pictures of the sample boards and writes them as JPEG files into the given folder.
#include "picture_painter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImageWriter>
#include <QSaveFile>
#include <cstdio>

namespace {

constexpr qint64 smallest = 50 * 1024;
constexpr qint64 largest = 200 * 1024;

QByteArray encode(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setOptimizedWrite(true);
    // A failed write returns an empty array rather than a partly filled one, so callers detect
    // failure by size alone.
    return writer.write(image) ? bytes : QByteArray();
}

// The best quality whose file stays within the size the application ships.
QByteArray encodeWithinBudget(const QImage &image)
{
    // Tries 14 qualities from 92 down to 40, so the first fit is the highest of these steps that
    // fits.
    for (int quality = 92; quality >= 40; quality -= 4) {
        const QByteArray bytes = encode(image, quality);
        // The cutoff is 204800 - 8192 = 196608 bytes. An empty result from a failed encode also
        // passes here and is returned at once.
        if (bytes.size() <= largest - 8 * 1024)
            return bytes;
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The program name counts as the first argument, so two means exactly one folder.
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: template-pictures FOLDER\n");
        return 2;
    }
    const QDir folder(arguments[1]);
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder.path()));
        return 1;
    }
    // Incremented before use, so the first picture gets 101. Seeds follow list order: inserting or
    // moving an entry changes the seeds of others.
    quint64 seed = 100;
    for (const TemplatePicture &picture : templatePictures()) {
        const QByteArray bytes = encodeWithinBudget(paintPicture(picture, ++seed));
        // Also catches the empty array, whether encoding failed or no quality fitted.
        if (bytes.size() < smallest) {
            std::fprintf(stderr, "%s: %lld bytes, outside 50 to 200 KB\n", qPrintable(picture.name),
                qint64(bytes.size()));
            return 1;
        }
        // The target is replaced only by commit(); pictures committed earlier stay when a later
        // one fails.
        QSaveFile file(folder.filePath(picture.name + QStringLiteral(".jpg")));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        std::printf("%s %dx%d %lld bytes\n", qPrintable(picture.name), picture.width, picture.height,
            qint64(bytes.size()));
    }
    return 0;
}
