// Another application for end-to-end runs: puts one clipboard entry with several formats on
// the X11 clipboard, as programs that mark their copies do, and serves it until replaced.
// Usage: clipboard_offer FORMAT=VALUE...
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    auto *mime = new QMimeData;
    for (const QString &argument : app.arguments().mid(1)) {
        const qsizetype split = argument.indexOf(QLatin1Char('='));
        if (split > 0)
            mime->setData(argument.left(split), argument.mid(split + 1).toUtf8());
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(mime);
    QObject::connect(clipboard, &QClipboard::dataChanged, &app, [clipboard] {
        if (!clipboard->ownsClipboard())
            QCoreApplication::quit();
    });
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return QGuiApplication::exec();
}
