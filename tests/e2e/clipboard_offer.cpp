// Another application for end-to-end runs: puts one clipboard entry with several formats on
// the X11 clipboard, as programs that mark their copies do, and serves it until replaced.
// Usage: clipboard_offer [--window] [--hang] FORMAT=VALUE...   (--window also shows a small
// window and keeps running until ended; --hang lists the formats but never hands any of them
// over, as a hung program does). Prints "asked" the first time a client asks which formats
// the entry has, which is how a script knows the clipboard manager looked at this copy, and
// "hanging" when a client waits for data it will never get.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRasterWindow>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {

class ReportingMimeData : public QMimeData
{
public:
    explicit ReportingMimeData(bool hang)
        : m_hang(hang)
    {
    }

    QStringList formats() const override
    {
        if (!m_reported) {
            m_reported = true;
            std::puts("asked");
            std::fflush(stdout);
        }
        return QMimeData::formats();
    }

protected:
    QVariant retrieveData(const QString &type, QMetaType preferred) const override
    {
        if (m_hang) {
            std::puts("hanging");
            std::fflush(stdout);
            // Until a signal ends the process.
            for (;;)
                pause();
        }
        return QMimeData::retrieveData(type, preferred);
    }

private:
    const bool m_hang;
    mutable bool m_reported = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Offer"));
    QRasterWindow window;
    QStringList arguments = app.arguments().mid(1);
    if (arguments.value(0) == QLatin1String("--window")) {
        arguments.removeFirst();
        window.resize(120, 80);
        window.show();
    }
    const bool hang = arguments.removeAll(QStringLiteral("--hang")) > 0;
    auto *mime = new ReportingMimeData(hang);
    for (const QString &argument : std::as_const(arguments)) {
        const qsizetype split = argument.indexOf(QLatin1Char('='));
        if (split > 0)
            mime->setData(argument.left(split), argument.mid(split + 1).toUtf8());
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(mime);
    // A shown window stays until the process is ended: it stands for an application in front.
    QObject::connect(clipboard, &QClipboard::dataChanged, &app, [clipboard, &window] {
        if (!clipboard->ownsClipboard() && !window.isVisible())
            QCoreApplication::quit();
    });
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return QGuiApplication::exec();
}
