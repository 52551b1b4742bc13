// The far end of a drag for end-to-end scripts: a small window of its own process that starts a
// drag the moment the left button goes down on it, offering what another program would:
// "--files A B" the files as a file manager does (text/uri-list), "--browser PICTURE" the
// picture's bytes as a browser does for a picture on a page (image/png, text/html, text/plain).
// Prints "ready" once shown, "accepted" when the window under the pointer takes the drag and
// "dropped" or "refused" when the drag ends.

#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

QMimeData *offer(const QStringList &arguments)
{
    auto *data = new QMimeData;
    if (arguments.value(1) == QLatin1String("--files")) {
        QList<QUrl> urls;
        for (const QString &path : arguments.mid(2))
            urls.append(QUrl::fromLocalFile(path));
        data->setUrls(urls);
    } else if (arguments.value(1) == QLatin1String("--browser")) {
        QFile picture(arguments.value(2));
        if (picture.open(QIODevice::ReadOnly))
            data->setData(QStringLiteral("image/png"), picture.readAll());
        const QString address = QStringLiteral("https://example.org/picture.png");
        data->setHtml(QStringLiteral("<img src=\"%1\">").arg(address));
        data->setText(address);
    }
    return data;
}

class DragSource : public QWidget
{
public:
    explicit DragSource(QStringList arguments)
        : m_arguments(std::move(arguments))
    {
        setWindowTitle(QStringLiteral("Drag Source"));
        setFixedSize(160, 120);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(60, 120, 200));
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Drag me"));
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        auto *drag = new QDrag(this);
        drag->setMimeData(offer(m_arguments));
        connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
            if (action != Qt::IgnoreAction)
                say("accepted");
        });
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        say(done == Qt::IgnoreAction ? "refused" : "dropped");
    }

private:
    QStringList m_arguments;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    DragSource source(app.arguments());
    source.move(1080, 40);
    source.show();
    QMetaObject::invokeMethod(
        &source, [] { say("ready"); }, Qt::QueuedConnection);
    return app.exec();
}
