// A window of another process for the paste tests: prints "ready <window id>" once shown,
// then for each press of V with Control the chord as it arrived ("ctrl+v", "ctrl+alt+v",
// "ctrl+shift+v") and the clipboard's text ("text <text>").
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class Target : public QWidget
{
protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!event->modifiers().testFlag(Qt::ControlModifier) || event->key() != Qt::Key_V)
            return;
        QByteArray chord("ctrl+");
        if (event->modifiers().testFlag(Qt::AltModifier))
            chord += "alt+";
        if (event->modifiers().testFlag(Qt::ShiftModifier))
            chord += "shift+";
        std::printf("%sv\n", chord.constData());
        std::printf("text %s\n", QApplication::clipboard()->text().toUtf8().constData());
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Target target;
    target.setWindowTitle(QStringLiteral("paste target"));
    target.resize(200, 100);
    target.show();
    QTimer::singleShot(200, &target, [&target] {
        std::printf("ready %llu\n", static_cast<unsigned long long>(target.winId()));
        std::fflush(stdout);
    });
    return QApplication::exec();
}
