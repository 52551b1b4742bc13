// What the running application costs while nobody copies: it starts the built application on
// this display (run it under xvfb-run or in a desktop session) with an unchanged clipboard,
// and counts how often its threads wake and how much processor time it takes, with an empty
// history and with 5,000 entries, beside a bare Qt application on the same display.
// Goal: at most 5 wake-ups a second and under 0.1 % of one core.
// Arguments: [SECONDS] (60) [--window-manager PROGRAM] (starts that window manager on the display
// first and measures beside it, as on a desktop: openbox on a bare Xvfb).
#include "history/clip_item.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <cstdio>
#include <unistd.h>

namespace {

struct Sample
{
    QMap<QString, qint64> switches; // by thread name
    double cpuSeconds = 0;
};

Sample sample(qint64 pid)
{
    Sample result;
    const QString task = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &tid : QDir(task).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(task + QLatin1Char('/') + tid + QStringLiteral("/comm"));
        QFile status(task + QLatin1Char('/') + tid + QStringLiteral("/status"));
        if (!comm.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly))
            continue;
        const QString name = QString::fromUtf8(comm.readAll()).trimmed() + QLatin1Char('/') + tid;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.contains("ctxt_switches:"))
                result.switches[name] += line.split(':').last().trimmed().toLongLong();
        }
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
        // utime and stime are fields 14 and 15, the 12th and 13th after the name.
        if (fields.size() > 12)
            result.cpuSeconds
                = double(fields[11].toLongLong() + fields[12].toLongLong()) / sysconf(_SC_CLK_TCK);
    }
    return result;
}

struct Figures
{
    double wakeups = 0;
    double cpuPercent = 0;
    QMap<QString, double> byThread;
};

Figures measure(QProcess &process, int seconds)
{
    // Start-up work is over by then.
    QThread::sleep(3);
    const Sample before = sample(process.processId());
    QThread::sleep(seconds);
    const Sample after = sample(process.processId());
    Figures figures;
    for (auto it = after.switches.cbegin(); it != after.switches.cend(); ++it) {
        const double rate = double(it.value() - before.switches.value(it.key())) / seconds;
        figures.byThread[it.key()] = rate;
        figures.wakeups += rate;
    }
    figures.cpuPercent = 100 * (after.cpuSeconds - before.cpuSeconds) / seconds;
    return figures;
}

void writeHistory(const QString &dataHome, int entries)
{
    QList<ClipItem> items;
    for (int i = 0; i < entries; ++i) {
        ClipItem item;
        item.id = QUuid::createUuid();
        item.kind = ClipKind::Text;
        item.text = QStringLiteral("entry %1 of an idle history").arg(i);
        item.fingerprint = item.id.toString();
        item.date = Timestamp {8e8 - i};
        items.append(item);
    }
    QDir().mkpath(dataHome + QStringLiteral("/Tavelko"));
    QFile file(dataHome + QStringLiteral("/Tavelko/items.json"));
    if (file.open(QIODevice::WriteOnly))
        file.write(encodeHistory(items));
}

Figures run(const QString &program, const QStringList &arguments, int entries, int seconds)
{
    QTemporaryDir scratch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name :
        {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = scratch.filePath(QLatin1String(name));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QLatin1String(name), folder);
    }
    const QString config = scratch.filePath(QStringLiteral("XDG_CONFIG_HOME/com.quorint.tavelko.vantor"));
    QDir().mkpath(config);
    QFile defaults(config + QStringLiteral("/defaults.json"));
    if (defaults.open(QIODevice::WriteOnly))
        defaults.write("{\"onboardingDone\":true}");
    defaults.close();
    writeHistory(scratch.filePath(QStringLiteral("XDG_DATA_HOME")), entries);

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {};
    const Figures figures = measure(process, seconds);
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished();
    return figures;
}

QString runQuietly(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Starts the window manager and waits until it has taken over the display.
bool startWindowManager(QProcess &manager, const QString &program)
{
    manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    manager.start(program, {});
    if (!manager.waitForStarted())
        return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        if (runQuietly(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QStringLiteral("window id")))
            return true;
        QThread::msleep(100);
    }
    return false;
}

void print(const char *what, const Figures &figures, const Figures &bare)
{
    std::printf(
        "%-34s %7.2f wake-ups/s  %6.3f %% of a core   bare Qt application %6.2f wake-ups/s  %6.3f %%\n", what,
        figures.wakeups, figures.cpuPercent, bare.wakeups, bare.cpuPercent);
    for (auto it = figures.byThread.cbegin(); it != figures.byThread.cend(); ++it)
        std::printf("    %-30s %7.2f wake-ups/s\n", qPrintable(it.key()), it.value());
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && QByteArray(argv[1]) == "--bare") {
        QGuiApplication app(argc, argv);
        return QGuiApplication::exec();
    }
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs an X display: run it under xvfb-run\n");
        return 1;
    }
    QStringList arguments = app.arguments().mid(1);
    QProcess manager;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--window-manager")); at >= 0) {
        const QString program = arguments.value(at + 1);
        arguments.remove(at, 2);
        if (program.isEmpty() || !startWindowManager(manager, program)) {
            std::fprintf(stderr, "the window manager did not start\n");
            return 1;
        }
        std::printf("beside the window manager %s\n", qPrintable(program));
    }
    const int seconds = arguments.isEmpty() ? 60 : std::max(1, arguments.first().toInt());
    const Figures bare = run(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare")}, 0, seconds);
    print("empty history", run(QStringLiteral(TAVELKO_APP), {}, 0, seconds), bare);
    print("5,000 entries", run(QStringLiteral(TAVELKO_APP), {}, 5000, seconds), bare);
    std::printf("over %d s each; goal: at most 5 wake-ups a second and under 0.1 %% of a core\n", seconds);
    manager.terminate();
    manager.waitForFinished();
    return 0;
}
