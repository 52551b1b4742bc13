// Packs and unpacks a canvas holding 300 MB of pictures and compares it with copying the
// same bytes with cp; unpacks a canvas of as many small parts as a file may hold; then times
// the thumbnailer on large documents.
#include "bench_support.h"
#include "canvas/document/canvas_document.h"
#include "canvas/document/dorel_format.h"
#include "canvas/document/dorel_writer.h"
#include "canvas/model/canvas_store.h"
#include "history/png_normalizer.h"
#include "platform/fake/fake_platform.h"
#include "thumbnail_provider.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const int pictureCount = Bench::sized(30, 2);
constexpr qint64 pictureBytes = 10 * 1000 * 1000;
const int smallParts = Bench::sized(DorelFormat::maxMembers, 2000);
constexpr qint64 megabyte = 1000 * 1000;
// The filler pictures of the large documents; the quick form keeps the second over the
// thumbnailer's limit of 400 MiB.
const qint64 fillerBytes = Bench::sized(100 * megabyte, 10 * megabyte);
// Both sizes stay below the limit of 400 MiB, about 419 MB, and both are whole multiples of the
// filler size, as largeDocument leaves out a remainder.
const qint64 largeBytes = Bench::sized(300 * megabyte, 30 * megabyte);
// 1,000 MB and the quick form's 450 MB are both above 419 MB, so this document times the refusal.
const qint64 overLimitBytes = Bench::sized(1000 * megabyte, 450 * megabyte);

// The fixed seed gives the same bytes in each run, and random bytes hardly compress, so packing
// cannot gain by shrinking them. The generator fills whole 32-bit words, so size must be a
// multiple of four or the last bytes stay uninitialised.
QByteArray randomBytes(qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32 *>(data.data()), size / 4);
    return data;
}

QByteArray previewPng()
{
    QImage image(640, 400, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return encodePNG(image);
}

double seconds(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e9;
}

// The sync is part of the time, here and for pack and unpack, so that all three count bytes
// written out to disk rather than left in the page cache. The destination must not exist yet, or
// cp -r would put the folder inside it.
double copyWithCp(const QString &from, const QString &to)
{
    QElapsedTimer timer;
    timer.start();
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), from, to});
    QProcess::execute(QStringLiteral("sync"), {});
    return seconds(timer);
}

void packAndUnpack(const QString &scratch)
{
    CanvasDocument document;
    const QString folder = document.store().folder();
    QList<CanvasItem> items;
    const QByteArray bytes = randomBytes(pictureBytes);
    for (int i = 0; i < pictureCount; ++i) {
        const QString name = QStringLiteral("picture-%1.png").arg(i);
        QFile file(folder + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        CanvasItem item;
        item.id = QUuid::createUuid();
        item.imageName = name;
        item.width = 100;
        item.height = 100;
        items.append(item);
    }
    document.store().setItems(items);

    const double copy = copyWithCp(folder, scratch + QStringLiteral("/copy"));
    const QUrl target = QUrl::fromLocalFile(scratch + QStringLiteral("/bench.dorel"));
    QElapsedTimer timer;
    timer.start();
    document.writeSynchronously(target, SaveOperation::SaveTo);
    QProcess::execute(QStringLiteral("sync"), {});
    const double pack = seconds(timer);

    // A second document does the reading, so unpacking gains nothing from the pictures already in
    // the first one's folder.
    CanvasDocument reader;
    timer.restart();
    const DocumentError error = reader.readPackage(target.toLocalFile());
    QProcess::execute(QStringLiteral("sync"), {});
    const double unpack = seconds(timer);

    std::printf("pictures: %d x %lld bytes\n", pictureCount, static_cast<long long>(pictureBytes));
    std::printf("cp -r:  %.3f s\n", copy);
    std::printf("pack:   %.3f s  (%.2fx cp)\n", pack, pack / copy);
    std::printf("unpack: %.3f s  (%.2fx cp)%s\n", unpack, unpack / copy, error ? "  FAILED" : "");
    document.close();
    reader.close();
}

// Each part costs its own read: nothing in it may grow with the largest part a file could hold.
void unpackSmallParts(const QString &scratch)
{
    QList<DorelMember> members {{QStringLiteral("canvas.json"), "[]", {}}};
    // Starts at 1 because canvas.json is already a member: 2,000 parts are canvas.json and p1.png
    // to p1999.png. At full size one more would pass the format's limit.
    for (int i = 1; i < smallParts; ++i)
        members.append({QStringLiteral("p%1.png").arg(i), "x", {}});
    const QString path = scratch + QStringLiteral("/parts.dorel");
    DorelWriter::write(path, members);
    CanvasDocument reader;
    QElapsedTimer timer;
    timer.start();
    const DocumentError error = reader.readPackage(path);
    std::printf("unpack of %d parts of 1 byte: %.1f ms%s\n", smallParts, seconds(timer) * 1000,
        error ? "  FAILED" : "");
    reader.close();
}

// Times the same thumbnail twice, by a direct call and by running the command, whose figure also
// includes starting a process. A null image prints as "none", so a refusal still gives a line with
// its times.
void timeThumbnail(const QString &path, const QByteArray &label)
{
    QElapsedTimer timer;
    timer.start();
    const QImage image = Glimmerel::ThumbnailProvider::thumbnail(path, QSize(256, 256));
    const double inProcess = seconds(timer);
    timer.restart();
    const int status = QProcess::execute(QStringLiteral(GLIMMEREL_PATH),
        {QStringLiteral("-s"), QStringLiteral("256"), path, path + QStringLiteral(".png")});
    const double command = seconds(timer);
    std::printf("thumbnail of a %s: %.1f ms in process (%s), %.1f ms as a command (exit %d)\n",
        label.constData(), inProcess * 1000, image.isNull() ? "none" : "drawn", command * 1000, status);
}

// A document of the given size: preview first, then stored filler pictures.
QString largeDocument(const QString &scratch, const QString &name, qint64 size)
{
    const QString fillerPath = scratch + QStringLiteral("/filler");
    {
        // The inner block closes the file, which flushes Qt's buffer, so the filler is complete
        // before the writer is given its path.
        QFile filler(fillerPath);
        filler.open(QIODevice::WriteOnly);
        filler.write(randomBytes(fillerBytes));
    }
    QList<DorelMember> members
        = {{QStringLiteral("canvas.json"), "[]", {}}, {QStringLiteral("preview.png"), previewPng(), {}}};
    // Only the path goes into the list, so one file stands for all the pictures. A size of 300 MB
    // with fillers of 100 MB gives totals of 0, 100 and 200, so three pictures; their names start
    // at filler-2.png, as two members come before them.
    for (qint64 total = 0; total + fillerBytes <= size; total += fillerBytes)
        members.append({QStringLiteral("filler-%1.png").arg(members.size()), {}, fillerPath});
    const QString path = scratch + QLatin1Char('/') + name;
    DorelWriter::write(path, members);
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    // Declared first so that the folder outlives the application and the platform, and named in
    // the environment before anything asks for a data folder.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    FakePlatform fake;
    QTemporaryDir scratch;

    // Nothing is removed until main returns, so at full size the scratch folder grows to about 2
    // GB: the copy and the package of 300 MB each, the filler of 100 MB, and documents of 300 and
    // 1,000 MB.
    packAndUnpack(scratch.path());
    unpackSmallParts(scratch.path());
    // The thumbnailer refuses files of 400 MiB and more before reading them.
    const auto label
        = [](qint64 bytes) -> QByteArray { return QByteArray::number(bytes / megabyte) + " MB document"; };
    timeThumbnail(
        largeDocument(scratch.path(), QStringLiteral("large.dorel"), largeBytes), label(largeBytes));
    timeThumbnail(
        largeDocument(scratch.path(), QStringLiteral("over.dorel"), overLimitBytes), label(overLimitBytes));
    return 0;
}
