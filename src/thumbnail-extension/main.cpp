/*
 * Checks the arguments, has the thumbnail made and writes it as PNG, exiting with 2 for wrong
 * usage, 1 when no thumbnail could be made or written, and 0 on success.
 */
#include "thumbnail_provider.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QStringList>
#include <QUrl>

namespace {

constexpr int usageError = 2;
constexpr int noThumbnail = 1;

QString localPath(const QString &argument)
{
    const QUrl url(argument);
    return url.isLocalFile() ? url.toLocalFile() : argument;
}

} // namespace

// Glimmerel -s SIZE INPUT OUTPUT: the file manager's thumbnailer for canvas documents.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 5 || arguments.at(1) != QStringLiteral("-s"))
        return usageError;
    bool ok = false;
    const int size = arguments.at(2).toInt(&ok);
    if (!ok || size <= 0)
        return usageError;

    const QImage thumbnail
        = Glimmerel::ThumbnailProvider::thumbnail(localPath(arguments.at(3)), QSize(size, size));
    if (thumbnail.isNull())
        return noThumbnail;
    // The output path is replaced only by commit(), so a failed write leaves an earlier file there
    // as it was.
    QSaveFile output(localPath(arguments.at(4)));
    if (!output.open(QIODevice::WriteOnly) || !thumbnail.save(&output, "PNG") || !output.commit())
        return noThumbnail;
    return 0;
}
