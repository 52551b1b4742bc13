// What the running application costs while nobody copies, and how soon a copy is recorded: it
// starts the built application on this display (run it under xvfb-run or in a desktop session)
// with an unchanged clipboard and counts how often its threads wake and how much processor time
// it takes, with an empty history and with 5,000 entries; then other clients (xclip) copy, and
// it times each copy from the client's start until the entry is in the history file. Beside
// it runs the floor: a bare Qt application that only listens for clipboard changes (XFixes),
// timed until it is told of each copy.
// Goals: at most 0.5 wake-ups a second, processor time at the bare application's, and a copy
// recorded within twice the time the bare listener is told of it.
// Arguments: [SECONDS] (60) [--window-manager PROGRAM] (starts that window manager on the display
// first and measures beside it, as on a desktop: openbox on a bare Xvfb).
#include "bench_support.h"
#include "history/clip_item.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <ctime>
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

double monotonicMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

const int copies = Bench::sized(15, 2);

// One run of a program in scratch folders of its own.
class Session
{
public:
    Session(const QString &program, const QStringList &arguments, int entries)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name :
            {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = m_scratch.filePath(QLatin1String(name));
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            environment.insert(QLatin1String(name), folder);
        }
        const QString config
            = m_scratch.filePath(QStringLiteral("XDG_CONFIG_HOME/com.quorint.tavelko.vantor"));
        QDir().mkpath(config);
        QFile defaults(config + QStringLiteral("/defaults.json"));
        if (defaults.open(QIODevice::WriteOnly))
            defaults.write("{\"onboardingDone\":true}");
        defaults.close();
        writeHistory(m_scratch.filePath(QStringLiteral("XDG_DATA_HOME")), entries);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, arguments);
        m_started = m_process.waitForStarted();
    }
    ~Session()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }

    Figures idle(int seconds) { return m_started ? measure(m_process, seconds) : Figures {}; }

    // Milliseconds from the start of each copying client until `landed` holds, median.
    double copyTimes(const std::function<bool(const QByteArray &text)> &landed)
    {
        std::vector<double> times;
        for (int i = 0; m_started && i < copies; ++i) {
            const QByteArray text
                = "copy " + QByteArray::number(i) + " at " + QByteArray::number(monotonicMs());
            QFile input(m_scratch.filePath(QStringLiteral("copy.txt")));
            if (!input.open(QIODevice::WriteOnly) || input.write(text) != text.size())
                return 0;
            input.close();
            // What the program printed before this copy does not answer it.
            m_process.readAllStandardOutput();
            m_told = 0;
            const double start = monotonicMs();
            // xclip leaves itself running in the background as the owner.
            QProcess::execute(QStringLiteral("xclip"),
                {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i"),
                    input.fileName()});
            while (!landed(text)) {
                if (monotonicMs() - start > 10000)
                    return 0;
                QThread::usleep(200);
            }
            times.push_back(monotonicMs() - start);
            // As copies come from a person: apart.
            QThread::msleep(300);
        }
        return median(times);
    }

    // Whether the history file holds the text.
    bool recorded(const QByteArray &text)
    {
        const QFileInfo info(m_scratch.filePath(QStringLiteral("XDG_DATA_HOME/Tavelko/items.json")));
        if (info.lastModified() == m_seen)
            return false;
        m_seen = info.lastModified();
        QFile file(info.filePath());
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
    }

    // Whether the bare listener was told of a change since the last call.
    bool told()
    {
        // Without an event loop, the pipe is read only when waited on.
        m_process.waitForReadyRead(1);
        m_told += m_process.readAllStandardOutput().count('\n');
        if (m_told == 0)
            return false;
        --m_told;
        return true;
    }

private:
    QTemporaryDir m_scratch;
    QProcess m_process;
    bool m_started = false;
    QDateTime m_seen;
    qsizetype m_told = 0;
};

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

void print(const char *what, const Figures &figures, const Figures &bare, double copyMs, double bareCopyMs)
{
    std::printf(
        "%-34s copy -> recorded %7.1f ms (median of %d)   bare listener told %7.1f ms   ratio %5.2f\n", what,
        copyMs, copies, bareCopyMs, copyMs / bareCopyMs);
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
        // The floor: Qt's own XFixes selection listener and nothing else.
        QGuiApplication app(argc, argv);
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, [](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard) {
                std::puts("changed");
                std::fflush(stdout);
            }
        });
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
    const int seconds = arguments.isEmpty() ? Bench::sized(60, 2) : std::max(1, arguments.first().toInt());
    Figures bare;
    double bareCopy = 0;
    {
        Session session(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare")}, 0);
        bare = session.idle(seconds);
        bareCopy = session.copyTimes([&session](const QByteArray &) { return session.told(); });
    }
    for (const int entries : Bench::quick() ? QList<int> {0} : QList<int> {0, 5000}) {
        Session session(QStringLiteral(TAVELKO_APP), {}, entries);
        const Figures figures = session.idle(seconds);
        const double copy
            = session.copyTimes([&session](const QByteArray &text) { return session.recorded(text); });
        print(entries == 0 ? "empty history" : "5,000 entries", figures, bare, copy, bareCopy);
    }
    std::printf("over %d s each; goals: at most 0.5 wake-ups a second, processor time at the bare "
                "application's, copy -> recorded at most 2x the bare listener's\n",
        seconds);
    manager.terminate();
    manager.waitForFinished();
    return 0;
}
