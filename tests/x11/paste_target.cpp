// A window of another process for the paste tests: prints "ready <window id>" once shown,
// then for each press of V with Control the chord as it arrived ("ctrl+v", "ctrl+alt+v",
// "ctrl+shift+v") and the clipboard's text ("text <text>"). "-child PROGRAM" starts PROGRAM
// (with the argument 60) as a child process, for the process-tree tests. Other typed text is
// printed as "key <text>".
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

namespace {

class Target : public QWidget
{
protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!event->modifiers().testFlag(Qt::ControlModifier) && !event->text().isEmpty()) {
            std::printf("key %s\n", event->text().toUtf8().constData());
            std::fflush(stdout);
            return;
        }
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
    QProcess child;
    const QStringList arguments = QApplication::arguments();
    // The child ends with this process, however it ends.
    child.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    if (const qsizetype index = arguments.indexOf(QStringLiteral("-child")); index > 0)
        child.start(arguments.value(index + 1), {QStringLiteral("60")});
    Target target;
    target.setWindowTitle(QStringLiteral("paste target"));
    target.resize(200, 100);
    target.show();
    QTimer::singleShot(200, &target, [&target] {
        std::printf("ready %llu\n", static_cast<unsigned long long>(target.winId()));
        std::fflush(stdout);
    });
    const int status = QApplication::exec();
    child.kill();
    child.waitForFinished();
    return status;
}
